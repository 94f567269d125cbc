#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of an INI file as written by this program (UTF-8) or by Windows programs (Windows-1252,
// the German code page): bytes that form valid UTF-8 are read as UTF-8 (a byte-order mark is
// dropped), anything else as Windows-1252.
QString DecodeIniText(const QByteArray& bytes);

// The lines of an INI text. A line ends at CRLF, at LF or at a lone CR (as files from old Mac
// editors, or edited by hand, have them), so every reader of the file counts the same lines.
QStringList IniTextLines(const QString& text);
