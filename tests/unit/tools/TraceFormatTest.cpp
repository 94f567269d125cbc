#include "TraceFormat.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace {

PPO2 Telegram(std::initializer_list<std::uint16_t> words) {
    PPO2 telegram;
    int i = 0;
    for (const std::uint16_t word : words) {
        telegram.setWord(i++, static_cast<std::int16_t>(word));
    }
    return telegram;
}

TEST(TraceFormatTest, LinesCarryTheDirectionAndFourUpperCaseDigitsPerWord) {
    const PPO2 telegram =
        Telegram({0x1027, 0x0000, 0xFFFF, 0x8001, 0x047f, 0x00ab, 0x0001, 0x0010, 0x0100, 0x1000});
    const struct {
        bool received;
        TelegramType type;
        const char* line;
    } cases[] = {
        {false, TelegramType::PPO2, "Tx 1027 0000 FFFF 8001 047F 00AB 0001 0010 0100 1000"},
        {true, TelegramType::PPO2, "Rx 1027 0000 FFFF 8001 047F 00AB 0001 0010 0100 1000"},
        {false, TelegramType::PPO1, "Tx 1027 0000 FFFF 8001 047F 00AB"},
        {true, TelegramType::PPO1, "Rx 1027 0000 FFFF 8001 047F 00AB"},
    };
    for (const auto& c : cases) {
        const TraceRecord record = TraceRecord::From(telegram, c.received, c.type, 0);
        EXPECT_EQ(trace_format::Line(record), QString::fromLatin1(c.line));
    }
}

TEST(TraceFormatTest, HeadingsStandAboveTheirWords) {
    for (const TelegramType type : {TelegramType::PPO1, TelegramType::PPO2}) {
        const QString header = trace_format::HeaderLine(type);
        const QString line = trace_format::Line(TraceRecord::From(PPO2{}, false, type, 0));
        EXPECT_EQ(header.size(), line.size());
        EXPECT_FALSE(header.endsWith(QLatin1Char(' ')));
        // Each heading starts where its word starts.
        for (int i = 1; i < line.size(); ++i) {
            const bool wordStarts = line[i] != QLatin1Char(' ') && line[i - 1] == QLatin1Char(' ');
            const bool headingStarts =
                header[i] != QLatin1Char(' ') && header[i - 1] == QLatin1Char(' ');
            EXPECT_EQ(headingStarts, wordStarts) << qPrintable(header) << " at " << i;
        }
    }
    EXPECT_EQ(trace_format::HeaderLine(TelegramType::PPO2),
              "Dr PKE  IND  PWE2 PWE1 PZD1 PZD2 PZD3 PZD4 PZD5 PZD6");
    EXPECT_EQ(trace_format::HeaderLine(TelegramType::PPO1), "Dr PKE  IND  PWE2 PWE1 PZD1 PZD2");
}

TEST(TraceFormatTest, DecodesTheParameterChannelAndTheFirstProcessDataWord) {
    const struct {
        PPO2 telegram;
        bool received;
        const char* decoded;
        const char* detailLine; // one line the details must hold
    } cases[] = {
        {Telegram({0x1027, 0x0000, 0x0000, 0x0000, 0x047F}), false,
         "AK 1 PNU 39 IND 0 PWE 0 | STW 047F", "  6 activate traversing task"},
        {Telegram({0x23B3, 0x0000, 0xFFFF, 0xFC18, 0x4337}), true,
         "AK 2 PNU 947 IND 0 PWE -1000 | ZSW 4337", "AK 2: transfer value (double word)"},
        {Telegram({0x7027, 0x0000, 0x0000, 0x0002, 0x0008}), true,
         "AK 7 PNU 39 IND 0 error 2 | ZSW 0008", "  3 fault present"},
        {Telegram({0x6811, 0x0300, 0x0001, 0x0000, 0x0000}), false,
         "AK 6 PNU 17 SPM IND 3 PWE 65536 | STW 0000", "AK 6: request value (array)"},
        // The longest decoding there is.
        {Telegram({0xFFFF, 0x0001, 0x8000, 0x0000, 0xFFFF}), false,
         "AK 15 PNU 2047 SPM IND 0x0001 PWE -2147483648 | STW FFFF", "AK 15: unknown"},
        {Telegram({0x7FFF, 0xFFFF, 0x0000, 0xFFFF, 0x0000}), true,
         "AK 7 PNU 2047 SPM IND 0xFFFF error 65535 | ZSW 0000", "AK 7: request cannot be executed"},
    };
    for (const auto& c : cases) {
        const TraceRecord record = TraceRecord::From(c.telegram, c.received, TelegramType::PPO2, 0);
        EXPECT_EQ(trace_format::Decoded(record), QString::fromLatin1(c.decoded));
        EXPECT_LE(std::strlen(c.decoded), trace_format::kMaxDecodedLength);
        const QStringList details = trace_format::DecodedDetails(record).split(QLatin1Char('\n'));
        EXPECT_TRUE(details.contains(QString::fromLatin1(c.detailLine)))
            << qPrintable(details.join('\n'));
        // The word's line: "STW 047F:" for the decoding's "| STW 047F".
        EXPECT_EQ(details.value(1), QString::fromLatin1(c.decoded).right(8) + ':');
    }
}

TEST(TraceFormatTest, IndShowsTheSubindexWithoutItsPlaceInTheWord) {
    const struct {
        std::uint16_t pke;
        std::uint16_t ind;
        bool received;
        const char* decoded;
    } cases[] = {
        // Array parameters carry the subindex in the high byte.
        {0x602F, 0x0800, false, "AK 6 PNU 47 IND 8 PWE 0 | STW 0000"},
        {0x402F, 0x0100, true, "AK 4 PNU 47 IND 1 PWE 0 | ZSW 0000"},
        {0x73C4, 0xFF00, false, "AK 7 PNU 964 IND 255 PWE 0 | STW 0000"},
        {0x702F, 0x0900, true, "AK 7 PNU 47 IND 9 error 0 | ZSW 0000"},
        {0x1028, 0x0000, false, "AK 1 PNU 40 IND 0 PWE 0 | STW 0000"},
        // Parameter 300 carries the motor parameter number in bits 15..4, also beside SPM.
        {0x112C, 0x28D0, false, "AK 1 PNU 300 IND 653 PWE 0 | STW 0000"},
        {0x312C, 0xFFF0, false, "AK 3 PNU 300 IND 4095 PWE 0 | STW 0000"},
        {0x192C, 0x0010, true, "AK 1 PNU 300 SPM IND 1 PWE 0 | ZSW 0000"},
        // Bits below the subindex's place: the drive refuses the word, the trace shows it whole.
        {0x8014, 0x0030, false, "AK 8 PNU 20 IND 0x0030 PWE 0 | STW 0000"},
        {0x602F, 0x01FF, false, "AK 6 PNU 47 IND 0x01FF PWE 0 | STW 0000"},
        {0x112C, 0x28D8, false, "AK 1 PNU 300 IND 0x28D8 PWE 0 | STW 0000"},
    };
    for (const auto& c : cases) {
        const TraceRecord record =
            TraceRecord::From(Telegram({c.pke, c.ind}), c.received, TelegramType::PPO2, 0);
        EXPECT_EQ(trace_format::Decoded(record).toStdString(), c.decoded);
        // The line keeps the word as it went over the line.
        EXPECT_EQ(trace_format::Line(record).mid(8, 4).toStdString(),
                  QStringLiteral("%1").arg(c.ind, 4, 16, QLatin1Char('0')).toUpper().toStdString());
    }
}

TEST(TraceFormatTest, TheSearchTextIsTheLineAndTheDecodingInUpperCase) {
    const struct {
        PPO2 telegram;
        bool received;
        TelegramType type;
    } cases[] = {
        {Telegram({0x1027, 0x0000, 0x0000, 0x0000, 0x047F}), false, TelegramType::PPO2},
        {Telegram({0x7027, 0x0000, 0x0000, 0x0002, 0xB337, 0x00ab}), true, TelegramType::PPO1},
        {Telegram({0xFFFF, 0x0001, 0x8000, 0x0000, 0xFFFF}), false, TelegramType::PPO2},
        {Telegram({0x112C, 0x28D8, 0x0000, 0x0000, 0x0000}), true, TelegramType::PPO2},
    };
    for (const auto& c : cases) {
        const TraceRecord record = TraceRecord::From(c.telegram, c.received, c.type, 0);
        char text[trace_format::kMaxSearchTextLength];
        const std::size_t length = trace_format::FormatSearchText(record, text);
        EXPECT_EQ(std::string(text, length),
                  (trace_format::Line(record) + '\n' + trace_format::Decoded(record))
                      .toUpper()
                      .toStdString());
    }
}

TEST(TraceFormatTest, TimeStampsInSecondsWithMicroseconds) {
    TraceRecord record;
    record.microseconds = 12000345;
    EXPECT_EQ(trace_format::TimeStamp(record), "12.000345");
    record.microseconds = 12345678;
    EXPECT_EQ(trace_format::TimeStamp(record), "12.345678");
    record.microseconds = 7;
    EXPECT_EQ(trace_format::TimeStamp(record), "0.000007");
}

} // namespace
