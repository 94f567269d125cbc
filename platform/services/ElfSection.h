#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The content of the named section of a 64-bit little-endian ELF file (an executable or shared
// library of this platform). Nothing when the file cannot be read, is not such a file, has no
// section of that name, or when any header, offset or size points outside the file; a section
// larger than maximumSize counts as malformed.
std::optional<QByteArray> ReadElfSection(const QString& path, const QByteArray& sectionName,
                                         qint64 maximumSize);
