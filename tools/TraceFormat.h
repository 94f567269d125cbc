#pragma once

#include "TraceRecord.h"

#include <QString>

#include <cstddef>

// The text forms of the trace: the heading per telegram type, one line per telegram ("Tx " or
// "Rx " and four upper-case hexadecimal digits per word, one blank between, none at the end),
// the time stamp and a decoding of the parameter channel and the control or status word.
namespace trace_format {

// Longest line: "Tx " and ten words of four digits with nine blanks.
inline constexpr std::size_t kMaxLineLength = 3 + 10 * 4 + 9;
// Longest decoding: "AK 15 PNU 2047 SPM IND 0xFFFF PWE -2147483648 | STW FFFF".
inline constexpr std::size_t kMaxDecodedLength = 56;

QString HeaderLine(TelegramType type);

// Writes the line into buffer (at least kMaxLineLength characters, no terminating zero) and
// returns its length. Allocates nothing, so searching a million records stays cheap.
std::size_t FormatLine(const TraceRecord& record, char* buffer);
QString Line(const TraceRecord& record);

// Seconds with six decimals: "12.000345".
QString TimeStamp(const TraceRecord& record);

// The parameter channel and the first process-data word in words: "AK 1 PNU 39 IND 0 PWE 0 |
// STW 047F" for a request, "AK 2 PNU 39 IND 0 PWE 1000 | ZSW 4337" for an answer. IND is the
// subindex without its place in the word ("AK 6 PNU 47 IND 1" for IND 0100, "AK 1 PNU 300
// IND 653" for IND 28D0); a word with bits below the subindex's place shows in hex ("IND 0x0830").
QString Decoded(const TraceRecord& record);
// The same text into buffer (at least kMaxDecodedLength characters, no terminating zero); returns
// its length.
std::size_t FormatDecoded(const TraceRecord& record, char* buffer);

inline constexpr std::size_t kMaxSearchTextLength = kMaxLineLength + 1 + kMaxDecodedLength;
// What a search reads: the line and the decoding in upper case with a line break between them,
// which no search from a one-line field holds, so a search never spans both. Into buffer (at least
// kMaxSearchTextLength characters); returns the length. Allocates nothing, so a search over a
// million records stays quick.
std::size_t FormatSearchText(const TraceRecord& record, char* buffer);
// The meaning of the identifier and the set bits of the control or status word, one per line.
QString DecodedDetails(const TraceRecord& record);

} // namespace trace_format
