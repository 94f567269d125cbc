#include "PPO2.h"
#include "PkwErrorTexts.h"
#include "SendFailureRules.h"
#include "TransactionTiming.h"

#include <gtest/gtest.h>

namespace {

TEST(Telegram, SerialisesEveryWordMostSignificantByteFirst) {
    PPO2 telegram;
    for (int i = 0; i < PPO2::kWordCount; ++i) {
        telegram.setWord(i, static_cast<std::int16_t>(0x8100 + 0x0102 * i));
    }
    const TelegramBlock ppo2 = SerializeTelegram(telegram, TelegramType::PPO2);
    EXPECT_EQ(ppo2[0], 0x81);
    EXPECT_EQ(ppo2[1], 0x00);
    EXPECT_EQ(ppo2[18], 0x8A);
    EXPECT_EQ(ppo2[19], 0x12);
    EXPECT_EQ(ParseTelegram(ppo2, TelegramType::PPO2), telegram);

    const TelegramBlock ppo1 = SerializeTelegram(telegram, TelegramType::PPO1);
    EXPECT_EQ(TelegramByteCount(TelegramType::PPO1), 12);
    EXPECT_EQ(ppo1[11], 0x0A);
    EXPECT_EQ(ppo1[12], 0);
    const PPO2 back = ParseTelegram(ppo1, TelegramType::PPO1);
    EXPECT_EQ(back.PZD2, telegram.PZD2);
    EXPECT_EQ(back.PZD3, 0);
    EXPECT_EQ(back.PZD6, 0);
}

TEST(Telegram, ValueJoinsAndSplitsTheTwoParameterWords) {
    PPO2 telegram;
    telegram.setValue(-2);
    EXPECT_EQ(telegram.PWE1, -1);
    EXPECT_EQ(telegram.PWE2, -2);
    telegram.PWE1 = 0;
    telegram.PWE2 = -1;
    EXPECT_EQ(telegram.value(), 65535);
    telegram.setValue(70000);
    EXPECT_EQ(telegram.PWE1, 1);
    EXPECT_EQ(telegram.PWE2, 4464);
    telegram.setValue(-1);
    EXPECT_EQ(static_cast<std::uint16_t>(telegram.PWE1), 0xFFFF);
    EXPECT_EQ(static_cast<std::uint16_t>(telegram.PWE2), 0xFFFF);
    EXPECT_EQ(telegram.value(), -1);
    telegram.setValue(0x0001FFFE);
    EXPECT_EQ(telegram.PWE1, 1);
    EXPECT_EQ(telegram.value(), 0x0001FFFE);
}

TEST(TransactionTiming, FollowsTheBaudRate) {
    EXPECT_EQ(TimingForBaudRate(0), (TransactionTiming{200, 5}));
    EXPECT_EQ(TimingForBaudRate(1), (TransactionTiming{100, 5}));
    for (int code : {2, 3, 4, 6, 7, 8}) {
        EXPECT_EQ(TimingForBaudRate(code), (TransactionTiming{100, 2})) << code;
    }
    EXPECT_EQ(TimingForBaudRate(9), (TransactionTiming{100, 0}));
    for (int code : {-1, 5, 10, 255}) {
        EXPECT_FALSE(TimingForBaudRate(code)) << code;
    }
}

TEST(PkwErrorTexts, KnowsTheProfileNumbersInBothLanguages) {
    EXPECT_EQ(PkwErrorText(0, true), QString::fromUtf8("unzulässige PNU"));
    EXPECT_EQ(PkwErrorText(17, false), "Task cannot be executed due to operating status");
    EXPECT_EQ(PkwErrorText(2, true),
              QString::fromUtf8("untere oder obere Wertgrenze\nüberschritten"));
    EXPECT_EQ(PkwErrorText(100, false), "''");
    EXPECT_FALSE(PkwErrorText(21, true));
    EXPECT_FALSE(PkwErrorText(-1, false));
}

struct SendRule {
    InterfaceFamily family;
    TransactionKind kind;
    int ind;
    int send;
    int receive;
    std::optional<int> first;
    std::optional<int> repeated;
};

TEST(SendFailureRules, EndTheTransactionAsEachInterfaceRequires) {
    constexpr auto I = InterfaceFamily::Ifak;
    constexpr auto S = InterfaceFamily::Softing;
    constexpr auto W = TransactionKind::Write;
    constexpr auto R = TransactionKind::Read;
    const std::optional<int> on;
    const SendRule rules[] = {
        {I, W, 0x100, 4, 0, on, 4}, {I, W, 0x100, 0, 6, on, on}, {I, W, 0, 4, 0, on, 4},
        {I, W, 0, 0, 6, on, 6},     {I, W, 0, 4, 6, on, 10},     {I, W, 0, 0, 0, on, on},
        {I, R, 0x100, 3, 0, 3, 3},  {I, R, 0x100, 4, 0, on, 4},  {I, R, 0, 3, 5, 3, on},
        {I, R, 0, 4, 5, on, on},    {S, W, 0x100, 4, 0, on, 4},  {S, W, 0, 4, 0, on, 4},
        {S, W, 0, 0, 6, on, on},    {S, R, 0x100, 4, 0, 4, 4},   {S, R, 0, 4, 0, 4, on},
        {S, R, 0, 0, 0, on, on},
    };
    for (const SendRule& rule : rules) {
        SCOPED_TRACE(testing::Message()
                     << (rule.family == I ? "ifak " : "Softing ")
                     << (rule.kind == W ? "write" : "read") << " IND " << rule.ind << " send "
                     << rule.send << " receive " << rule.receive);
        EXPECT_EQ(FirstSendEnds(rule.family, rule.kind, rule.send), rule.first);
        EXPECT_EQ(RepeatedSendEnds(rule.family, rule.kind, rule.ind, rule.send, rule.receive),
                  rule.repeated);
    }
}

} // namespace
