/*
 * Turns trace records into text: hex lines, time stamps and decodings of the parameter channel and
 * the first process-data word. Hex digits come from a table of byte pairs built at compile time.
 * The line and decoding writers fill caller-supplied char buffers without allocating. Their Upper
 * form changes only the few lower-case letters they write, so a search text can be compared
 * against an upper-cased search. The QString functions wrap these writers, and DecodedDetails
 * builds the multi-line tool tip from the name tables.
 */
#include "TraceFormat.h"

#include "ParameterAddressing.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

namespace trace_format {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Names from the PROFIdrive parameter channel and the positioning mode's control and status
// words; bit 13 of the status word is what this drive reports there.
constexpr std::array<const char*, 10> kRequestNames = {
    "no request",
    "request value",
    "change value (word)",
    "change value (double word)",
    "request description element",
    "change description element",
    "request value (array)",
    "change value (array word)",
    "change value (array double word)",
    "request number of array elements",
};

// Indexed by the identifier of a received telegram; identifiers 9 to 15 have no entry and
// DecodedDetails shows them as unknown.
constexpr std::array<const char*, 9> kResponseNames = {
    "no response",
    "transfer value (word)",
    "transfer value (double word)",
    "transfer description element",
    "transfer value (array word)",
    "transfer value (array double word)",
    "transfer number of array elements",
    "request cannot be executed",
    "no operating authority",
};

// One name per bit of the word a sent telegram carries in words[4]; all 16 are present, so
// DecodedDetails indexes with no bound check.
constexpr std::array<const char*, 16> kControlBits = {
    "ON / OFF1",
    "no coast stop (OFF2)",
    "no quick stop (OFF3)",
    "enable operation",
    "do not reject traversing task",
    "no intermediate stop",
    "activate traversing task",
    "acknowledge fault",
    "jog 1",
    "jog 2",
    "control by PLC",
    "start referencing",
    "bit 12",
    "bit 13",
    "bit 14",
    "bit 15",
};

constexpr std::array<const char*, 16> kStatusBits = {
    "ready to switch on",
    "ready to operate",
    "operation enabled",
    "fault present",
    "no coast stop (OFF2)",
    "no quick stop (OFF3)",
    "switching on inhibited",
    "warning present",
    "following error in tolerance",
    "control requested",
    "target position reached",
    "reference point set",
    "traversing task acknowledged",
    "traversing task active",
    "bit 14",
    "bit 15",
};

// The two digits of every byte: a word takes two look-ups.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t byte = 0; byte < pairs.size(); ++byte) {
        // Byte 0xA7 gives {'A', '7'}.
        pairs[byte] = {kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    }
    return pairs;
}();

// Writes exactly four characters, high byte first, with no terminator, and returns the position
// after them so calls chain: 0x047F gives "047F".
char* PutWord(char* out, std::uint16_t word) {
    std::memcpy(out, kHexPairs[word >> 8].data(), 2);
    std::memcpy(out + 2, kHexPairs[word & 0xFF].data(), 2);
    return out + 4;
}

QString Hex4(std::uint16_t word) {
    char text[4];
    PutWord(text, word);
    return QString::fromLatin1(text, 4);
}

// The top four bits of PKE, so 0 to 15: 0x1027 gives 1.
int Identifier(const TraceRecord& record) {
    return record.words[0] >> 12;
}

// PWE2 is the high half and PWE1 the low half. The shift is done unsigned before the cast, so
// words FFFF FFFF give -1.
std::int32_t ParameterValue(const TraceRecord& record) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(record.words[2]) << 16) |
                                     record.words[3]);
}

// The writers of the line and the decoding, as shown or in upper case for a search.
template <bool Upper> std::size_t WriteLine(const TraceRecord& record, char* buffer) {
    // Six words give 3 + 6 * 4 + 5 = 32 characters; ten give kMaxLineLength, 52.
    char* out = buffer;
    *out++ = record.received() ? 'R' : 'T';
    *out++ = Upper ? 'X' : 'x';
    *out++ = ' ';
    const int count = record.wordCount();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            *out++ = ' ';
        }
        out = PutWord(out, record.words[i]);
    }
    return static_cast<std::size_t>(out - buffer);
}

// Every other letter written here is already upper case, so Upper changes only "0x" and "error".
template <bool Upper> std::size_t WriteDecoded(const TraceRecord& record, char* buffer) {
    char* out = buffer;
    const auto put = [&out](std::string_view text) {
        out = std::copy(text.begin(), text.end(), out);
    };
    // Every number fits: the buffer holds the longest decoding.
    const auto number = [&out](std::int64_t value) {
        // Eleven characters hold the longest value passed here, -2147483648.
        out = std::to_chars(out, out + 11, value).ptr;
    };
    const std::uint16_t pke = record.words[0];
    // The low 11 bits give the parameter number, at most 2047; bit 11 is the SPM flag and bits 12
    // to 15 are the identifier.
    const int pnu = pke & 0x7FF;
    put("AK ");
    number(Identifier(record));
    put(" PNU ");
    number(pnu);
    if (pke & 0x0800) {
        put(" SPM");
    }
    // The subindex as the callers give it; a word the drive would refuse shows as it is.
    if (const std::optional<int> subindex = SubindexOfInd(pnu, record.words[1])) {
        put(" IND ");
        number(*subindex);
    } else {
        put(Upper ? " IND 0X" : " IND 0x");
        out = PutWord(out, record.words[1]);
    }
    // A received identifier 7 carries an error number in PWE1 (words[3]), shown instead of the
    // 32-bit value.
    if (record.received() && Identifier(record) == 7) {
        put(Upper ? " ERROR " : " error ");
        number(record.words[3]);
    } else {
        put(" PWE ");
        number(ParameterValue(record));
    }
    // words[4] is STW in a sent telegram and ZSW in a received one.
    put(record.received() ? " | ZSW " : " | STW ");
    out = PutWord(out, record.words[4]);
    return static_cast<std::size_t>(out - buffer);
}

} // namespace

// The column names line up over the line's four-digit words; PPO2 names ten words, any other type
// six.
QString HeaderLine(TelegramType type) {
    return type == TelegramType::PPO2
               ? QStringLiteral("Dr PKE  IND  PWE2 PWE1 PZD1 PZD2 PZD3 PZD4 PZD5 PZD6")
               : QStringLiteral("Dr PKE  IND  PWE2 PWE1 PZD1 PZD2");
}

std::size_t FormatLine(const TraceRecord& record, char* buffer) {
    return WriteLine<false>(record, buffer);
}

QString Line(const TraceRecord& record) {
    char buffer[kMaxLineLength];
    const std::size_t length = FormatLine(record, buffer);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(length));
}

// 12000345 microseconds gives 12 seconds and a remainder of 345, padded to "12.000345".
QString TimeStamp(const TraceRecord& record) {
    const std::int64_t us = record.microseconds;
    return QStringLiteral("%1.%2").arg(us / 1000000).arg(us % 1000000, 6, 10, QLatin1Char('0'));
}

std::size_t FormatDecoded(const TraceRecord& record, char* buffer) {
    return WriteDecoded<false>(record, buffer);
}

// The line, a line break and the decoding, at most 52 + 1 + 56 = 109 characters.
std::size_t FormatSearchText(const TraceRecord& record, char* buffer) {
    std::size_t length = WriteLine<true>(record, buffer);
    buffer[length++] = '\n';
    return length + WriteDecoded<true>(record, buffer + length);
}

QString Decoded(const TraceRecord& record) {
    char buffer[kMaxDecodedLength];
    const std::size_t length = FormatDecoded(record, buffer);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(length));
}

// The identifier is named from the request or response table by direction, then the word in hex
// and one line per set bit.
QString DecodedDetails(const TraceRecord& record) {
    const int identifier = Identifier(record);
    QStringList lines;
    if (record.received()) {
        lines << QStringLiteral("AK %1: %2")
                     .arg(identifier)
                     .arg(identifier < static_cast<int>(kResponseNames.size())
                              ? QString::fromLatin1(kResponseNames[identifier])
                              : QStringLiteral("unknown"));
    } else {
        lines << QStringLiteral("AK %1: %2")
                     .arg(identifier)
                     .arg(identifier < static_cast<int>(kRequestNames.size())
                              ? QString::fromLatin1(kRequestNames[identifier])
                              : QStringLiteral("unknown"));
    }
    const std::uint16_t word = record.words[4];
    const auto& names = record.received() ? kStatusBits : kControlBits;
    lines << (record.received() ? QStringLiteral("ZSW %1:") : QStringLiteral("STW %1:"))
                 .arg(Hex4(word));
    // Lowest bit first: STW 047F lists bits 0 to 6 and bit 10, eight lines after the heading.
    for (int bit = 0; bit < 16; ++bit) {
        if (word & (1u << bit)) {
            lines << QStringLiteral("  %1 %2").arg(bit).arg(QString::fromLatin1(names[bit]));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace trace_format
