#pragma once

#include <QString>

// Where an entry of an INI file stands, so that a message about a bad value can name its line.
// Section and key names compare without regard to case, the first of two equal keys counts, and
// lines end at CRLF, LF or a lone CR, as when the file is read.
namespace ini_lines {

// The line (counted from 1) of the key's entry in the section; 0 when the file holds none.
int LineOf(const QString& path, const QString& section, const QString& key);

} // namespace ini_lines
