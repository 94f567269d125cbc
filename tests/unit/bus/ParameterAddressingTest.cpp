/*
 * Checks the addressing of parameter requests: which PKE and IND WriteRequestAddress and
 * ReadRequestAddress build from a parameter code and a caller's IND, whether SubindexOfInd
 * recovers the caller's subindex from that IND, and which answers AnswerMatches accepts for a
 * request. The write and read tables run as value-parameterised suites with one row per case, so a
 * failing row is reported with its code. The tests share no state; each one builds its telegrams
 * from scratch.
 */
#include "ParameterAddressing.h"

#include <gtest/gtest.h>

namespace {

// One row of the write table: the code and caller IND passed in, the table variant, and the PKE
// and IND expected back. The expected values are unsigned 16-bit patterns so the rows can be
// written in hex.
struct WriteCase {
    int code;
    std::int16_t callerInd;
    WriteTableVariant variant;
    std::uint16_t pke;
    std::uint16_t ind;
};

// Lets googletest print a failing row by its inputs instead of its raw bytes; the variant is
// printed only for Softing rows.
std::ostream& operator<<(std::ostream& out, const WriteCase& c) {
    return out << "code " << c.code << " IND " << c.callerInd
               << (c.variant == WriteTableVariant::Softing ? " (Softing)" : "");
}

// Single-letter aliases keep each row of the tables below short.
constexpr auto S = WriteTableVariant::Standard;
constexpr auto F = WriteTableVariant::Softing;

class WriteTable : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteTable, BuildsPkeAndInd) {
    const WriteCase& c = GetParam();
    // Worked rows: 1706 splits into parameter 17 and element 6, giving 0x8011 with 0x0600. Code 20
    // with caller IND 3 puts the 3 in the second nibble, 0x0030, while element code 2008 puts 8 in
    // the high byte, 0x0800. Code 96410 is 0x1789A, and only its low 16 bits, 0x789A, become the
    // PKE.
    const PkwAddress address = WriteRequestAddress(c.code, c.callerInd, c.variant);
    // The telegram fields are signed, so both are cast to uint16_t before the compare; 0x8011
    // would otherwise compare as a negative number and never equal the hex constant.
    EXPECT_EQ(static_cast<std::uint16_t>(address.PKE), c.pke);
    EXPECT_EQ(static_cast<std::uint16_t>(address.IND), c.ind);
}

// Every row of the write table once, with a caller IND that must be ignored where the row does
// not use it; the Softing rows where they deviate and where they do not.
INSTANTIATE_TEST_SUITE_P(
    Rows, WriteTable,
    testing::Values(WriteCase{0, 5, S, 0x0000, 0x0000}, WriteCase{1, 5, S, 0x2001, 0},
                    WriteCase{4, 0, S, 0x2004, 0}, WriteCase{5, 0, S, 0x2005, 0},
                    WriteCase{11, 0, S, 0x200B, 0}, WriteCase{12, 0, S, 0x200C, 0},
                    WriteCase{29, 0, S, 0x201D, 0}, WriteCase{41, 0, S, 0x2029, 0},
                    WriteCase{42, 0, S, 0x202A, 0}, WriteCase{45, 0, S, 0x202D, 0},
                    WriteCase{200, 0, S, 0x20C8, 0}, WriteCase{204, 0, S, 0x20CC, 0},
                    WriteCase{205, 0, S, 0x20CD, 0}, WriteCase{213, 0, S, 0x20D5, 0},
                    WriteCase{214, 0, S, 0x20D6, 0}, WriteCase{215, 0, S, 0x20D7, 0},
                    WriteCase{700, 0, S, 0x22BC, 0}, WriteCase{918, 0, S, 0x2396, 0},
                    WriteCase{922, 0, S, 0x239A, 0}, WriteCase{952, 0, S, 0x23B8, 0},
                    WriteCase{953, 0, S, 0x23B9, 0}, WriteCase{967, 0, S, 0x23C7, 0},
                    WriteCase{968, 0, S, 0x23C8, 0}, WriteCase{970, 0, S, 0x23CA, 0},
                    WriteCase{971, 7, S, 0x23CB, 0}, WriteCase{2, 7, S, 0x3002, 0},
                    WriteCase{3, 0, S, 0x3003, 0}, WriteCase{6, 0, S, 0x3006, 0},
                    WriteCase{7, 0, S, 0x3007, 0}, WriteCase{8, 0, S, 0x3008, 0},
                    WriteCase{10, 0, S, 0x300A, 0}, WriteCase{28, 0, S, 0x301C, 0},
                    WriteCase{39, 0, S, 0x3027, 0}, WriteCase{40, 0, S, 0x3028, 0},
                    WriteCase{44, 0, S, 0x302C, 0}, WriteCase{201, 0, S, 0x30C9, 0},
                    WriteCase{202, 0, S, 0x30CA, 0}, WriteCase{206, 0, S, 0x30CE, 0},
                    WriteCase{207, 0, S, 0x30CF, 0}, WriteCase{208, 0, S, 0x30D0, 0},
                    WriteCase{209, 0, S, 0x30D1, 0}, WriteCase{211, 0, S, 0x30D3, 0},
                    WriteCase{701, 0, S, 0x32BD, 0}, WriteCase{920, 3, S, 0x3398, 0},
                    WriteCase{300, 653, S, 0x312C, 0x28D0}, WriteCase{17, 2, S, 0x8011, 0x0200},
                    WriteCase{18, 1, S, 0x8012, 0x0100}, WriteCase{32, 4, S, 0x8020, 0x0400},
                    WriteCase{33, 5, S, 0x8021, 0x0500}, WriteCase{34, 3, S, 0x8022, 0x0300},
                    WriteCase{20, 3, S, 0x8014, 0x0030}, WriteCase{31, 2, S, 0x701F, 0x0200},
                    WriteCase{47, 1, S, 0x702F, 0x0100}, WriteCase{947, 4, S, 0x73B3, 0x0400},
                    WriteCase{964, 3, S, 0x73C4, 0x0300}, WriteCase{60, 9, S, 0x703C, 0x0100},
                    WriteCase{1701, 0, S, 0x8011, 0x0100}, WriteCase{1706, 0, S, 0x8011, 0x0600},
                    WriteCase{1801, 0, S, 0x8012, 0x0100}, WriteCase{1806, 0, S, 0x8012, 0x0600},
                    WriteCase{2001, 0, S, 0x8014, 0x0100}, WriteCase{2008, 0, S, 0x8014, 0x0800},
                    WriteCase{3011, 0, S, 0x701F, 0x0100}, WriteCase{3018, 0, S, 0x701F, 0x0800},
                    WriteCase{3101, 0, S, 0x701F, 0x0100}, WriteCase{3105, 0, S, 0x701F, 0x0500},
                    WriteCase{3201, 0, S, 0x8020, 0x0100}, WriteCase{3204, 0, S, 0x8020, 0x0400},
                    WriteCase{3301, 0, S, 0x8021, 0x0100}, WriteCase{3305, 0, S, 0x8021, 0x0500},
                    WriteCase{3401, 0, S, 0x8022, 0x0100}, WriteCase{3404, 0, S, 0x8022, 0x0400},
                    WriteCase{4701, 0, S, 0x702F, 0x0100}, WriteCase{4705, 0, S, 0x702F, 0x0500},
                    WriteCase{6001, 0, S, 0x703C, 0x0100}, WriteCase{96401, 0, S, 0x73C4, 0x0100},
                    WriteCase{96409, 0, S, 0x73C4, 0x0900},
                    // Any other code: its low 16 bits are the PKE, the caller's IND stays.
                    WriteCase{21, 6, S, 0x0015, 0x0006}, WriteCase{1707, 6, S, 0x06AB, 0x0006},
                    WriteCase{0x1234, 0x0100, S, 0x1234, 0x0100}, WriteCase{96410, 0, S, 0x789A, 0},
                    // The Softing library's deviations, and rows it shares with the standard table.
                    WriteCase{21, 6, F, 0x3015, 0}, WriteCase{947, 4, F, 0x63B3, 0x0100},
                    WriteCase{96401, 0, F, 0x63C4, 0x0100}, WriteCase{96403, 0, F, 0x63C4, 0x0300},
                    WriteCase{96409, 0, F, 0x63C4, 0x0900}, WriteCase{964, 3, F, 0x73C4, 0x0300},
                    WriteCase{1702, 0, F, 0x8011, 0x0200}, WriteCase{0, 5, F, 0x0000, 0x0000}));

// Read rows carry no variant, because ReadRequestAddress takes only the code and the caller's IND.
struct ReadCase {
    int code;
    std::int16_t callerInd;
    std::uint16_t pke;
    std::uint16_t ind;
};

class ReadRule : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRule, BuildsPkeAndInd) {
    const ReadCase& c = GetParam();
    const PkwAddress address = ReadRequestAddress(c.code, c.callerInd);
    EXPECT_EQ(static_cast<std::uint16_t>(address.PKE), c.pke) << "code " << c.code;
    EXPECT_EQ(static_cast<std::uint16_t>(address.IND), c.ind) << "code " << c.code;
}

// Examples from the rows: 17 with IND 2 reads as 0x6011 with the subindex in the high byte,
// 0x0200. Code 300 with 653 shifts 0x28D left by four bits to 0x28D0. Code 40 drops the caller's
// IND 7 and sends 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReadRule,
    testing::Values(ReadCase{17, 1, 0x6011, 0x0100}, ReadCase{18, 2, 0x6012, 0x0200},
                    ReadCase{20, 3, 0x6014, 0x0300}, ReadCase{31, 1, 0x601F, 0x0100},
                    ReadCase{32, 1, 0x6020, 0x0100}, ReadCase{33, 1, 0x6021, 0x0100},
                    ReadCase{34, 1, 0x6022, 0x0100}, ReadCase{47, 1, 0x602F, 0x0100},
                    ReadCase{60, 1, 0x603C, 0x0100}, ReadCase{947, 2, 0x63B3, 0x0200},
                    ReadCase{964, 3, 0x63C4, 0x0300}, ReadCase{300, 653, 0x112C, 0x28D0},
                    ReadCase{40, 7, 0x1028, 0}, ReadCase{922, 0, 0x139A, 0},
                    ReadCase{971, 1, 0x13CB, 0}));

// What a request places into IND reads back as the caller's subindex, over the whole range the
// place holds.
TEST(SubindexOfInd, ReadsBackWhatTheRequestsPlace) {
    // Array codes are read over subindexes 1, 8 and 255: the smallest value, a middle one and the
    // largest a high byte holds.
    for (const int code : {17, 18, 20, 31, 32, 33, 34, 47, 60, 947, 964}) {
        for (const std::int16_t subindex : {1, 8, 255}) {
            const PkwAddress read = ReadRequestAddress(code, subindex);
            EXPECT_EQ(SubindexOfInd(code, static_cast<std::uint16_t>(read.IND)), subindex)
                << "read " << code << " IND " << subindex;
        }
    }
    // Codes 20 and 60 are left out of the write loop. Code 20 writes a caller's IND into a nibble
    // and 60 always writes subindex 1, so 20 is checked below only through element code 2008.
    for (const int code : {17, 18, 31, 32, 33, 34, 47, 947, 964}) {
        const PkwAddress write = WriteRequestAddress(code, 8, WriteTableVariant::Standard);
        EXPECT_EQ(SubindexOfInd(code, static_cast<std::uint16_t>(write.IND)), 8) << code;
    }
    EXPECT_EQ(SubindexOfInd(20, static_cast<std::uint16_t>(
                                    WriteRequestAddress(2008, 0, WriteTableVariant::Standard).IND)),
              8);
    // Code 300 carries its number shifted left by four bits. That makes 4095 (0xFFF, shifted to
    // 0xFFF0) the largest number that fits the 16-bit IND.
    for (const std::int16_t number : {1, 653, 4095}) {
        EXPECT_EQ(
            SubindexOfInd(300, static_cast<std::uint16_t>(ReadRequestAddress(300, number).IND)),
            number);
        EXPECT_EQ(SubindexOfInd(
                      300, static_cast<std::uint16_t>(
                               WriteRequestAddress(300, number, WriteTableVariant::Standard).IND)),
                  number);
    }
    // A code without a subindex and an empty IND give 0.
    EXPECT_EQ(SubindexOfInd(39, 0), 0);
}

// Builds a telegram with only PKE and IND set; it takes unsigned patterns and casts them into the
// signed fields.
PPO2 Telegram(std::uint16_t pke, std::uint16_t ind) {
    PPO2 telegram;
    telegram.PKE = static_cast<std::int16_t>(pke);
    telegram.IND = static_cast<std::int16_t>(ind);
    return telegram;
}

// Keeps the request's parameter number 0x02F and its IND, and varies only the top four bits of the
// answer's PKE over all sixteen values.
TEST(AnswerMatching, OnlyIdentifiersZeroOneTwoFourFiveAnswer) {
    const PPO2 request = Telegram(0x602F, 0x0100);
    for (int identifier = 0; identifier < 16; ++identifier) {
        const PPO2 answer = Telegram(static_cast<std::uint16_t>(identifier << 12 | 0x02F), 0x0100);
        const bool expected = identifier == 0 || identifier == 1 || identifier == 2 ||
                              identifier == 4 || identifier == 5;
        EXPECT_EQ(AnswerMatches(request, answer), expected) << "identifier " << identifier;
    }
}

// IND is compared only when the request's IND is not 0. A request for 0x1028 with IND 0 accepts an
// answer with IND 0x0700, but a different parameter number (0x029) or the all-ones pattern 0xFFFF
// is refused.
TEST(AnswerMatching, ComparesIndOnlyWhenTheRequestHasOne) {
    EXPECT_FALSE(AnswerMatches(Telegram(0x602F, 0x0100), Telegram(0x402F, 0x0200)));
    EXPECT_TRUE(AnswerMatches(Telegram(0x602F, 0x0100), Telegram(0x402F, 0x0100)));
    EXPECT_TRUE(AnswerMatches(Telegram(0x1028, 0), Telegram(0x2028, 0x0700)));
    EXPECT_FALSE(AnswerMatches(Telegram(0x1028, 0), Telegram(0x2029, 0)));
    EXPECT_FALSE(AnswerMatches(Telegram(0x1028, 0), Telegram(0xFFFF, 0)));
}

// An empty request, with PKE 0, accepts only an empty answer.
TEST(AnswerMatching, NoRequestIsAnsweredByAnEmptyParameterChannel) {
    EXPECT_TRUE(AnswerMatches(Telegram(0, 0), Telegram(0, 0)));
    EXPECT_FALSE(AnswerMatches(Telegram(0, 0), Telegram(0xFFFF, 0)));
}

} // namespace
