#pragma once

#include <QByteArray>
#include <QString>

// The text of an INI file as written by this program (UTF-8) or by Windows programs (Windows-1252,
// the German code page): bytes that form valid UTF-8 are read as UTF-8 (a byte-order mark is
// dropped), anything else as Windows-1252.
QString DecodeIniText(const QByteArray& bytes);
