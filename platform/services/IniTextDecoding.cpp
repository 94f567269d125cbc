/*
 * Turns raw INI bytes into text and splits that text into lines. DecodeIniText tries strict UTF-8
 * on the whole input and, on any error, decodes all of it through the Windows-1252 table instead.
 * IniTextLines then maps every line ending to LF before splitting.
 */
#include "IniTextDecoding.h"

#include <QStringDecoder>

#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes map to the
// control characters of the same value, as Windows does.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeWindows1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80 && code <= 0x9F) {
            // The index code - 0x80 maps 0x80 to element 0 and 0x9F to element 31, the table's
            // last.
            text.append(QChar(kWindows1252High[code - 0x80]));
        } else {
            text.append(QChar(code));
        }
    }
    return text;
}

} // namespace

QString DecodeIniText(const QByteArray& bytes) {
    // Stateless, so the single decode call over the whole array is judged on its own, and hasError
    // covers all of it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return DecodeWindows1252(bytes);
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QStringList IniTextLines(const QString& text) {
    QString unified = text;
    // CRLF must be replaced first. Doing lone CR first would turn each CRLF into two breaks and
    // add an empty line.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}
