#include "LookupText.h"
#include "TTimerThread.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A host without a facade: every read of the pass leaves the last received telegram as the
// test set it, so each case shows how the pass turns one answer into display texts.
class FixedAnswerHost : public TTimerThread::Host {
public:
    TProfibus* facade() override { return nullptr; }
    PPO2& outgoingTelegram() override { return outgoing; }
    PPO2& lastReceivedTelegram() override { return received; }
    std::uint8_t uiLanguage() const override { return language; }
    void ShowCyclicValues() override { ++shows; }
    void DrainTraceQueues() override {}

    PPO2 outgoing;
    PPO2 received;
    std::uint8_t language = 1;
    int shows = 0;
};

QString Text(const char* key) {
    return LookupText(1, QString::fromLatin1(key));
}

struct PassCase {
    const char* name;
    std::function<void(PPO2&)> answer;
    int telegramType; // 0 PPO1, 1 PPO2
    std::function<void(const TTimerThread::xyz&)> check;
};

TEST(MonitoringPassTest, TurnsTheDrivesAnswersIntoDisplayTexts) {
    const PassCase cases[] = {
        {"status word 0 after an answer",
         [](PPO2& r) {
             r.PKE = 0x1028;
             r.PZD1 = 0;
         },
         1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.statusMeaningText, QStringLiteral("Bedeutung:"));
             EXPECT_EQ(v.statusColour, TTimerThread::DisplayColour::WindowText);
             EXPECT_EQ(v.targetReachedText, QString());
             EXPECT_EQ(v.statusWordText, Text("show_ZSW") + QStringLiteral("0000"));
             EXPECT_EQ(v.statusWordHexText, QStringLiteral("ZSW: 0x0000"));
         }},
        {"bits 6 and 3: switching on inhibited wins",
         [](PPO2& r) {
             r.PKE = 0x1028;
             r.PZD1 = 0x0048;
         },
         1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.statusMeaningText, Text("EINSCHALTSPERRE"));
             EXPECT_EQ(v.statusColour, TTimerThread::DisplayColour::Maroon);
             EXPECT_EQ(v.faultColour, TTimerThread::DisplayColour::Red);
         }},
        {"traversing task active, target reached",
         [](PPO2& r) {
             r.PKE = 0x1028;
             r.PZD1 = 0x2401;
         },
         1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.statusMeaningText, Text("FAHRAUFTRAG AKTIV"));
             EXPECT_EQ(v.statusColour, TTimerThread::DisplayColour::Blue);
             EXPECT_EQ(v.targetReachedText, Text("Ziel_reached"));
             EXPECT_EQ(v.faultColour, TTimerThread::DisplayColour::Lime);
             EXPECT_EQ(v.faultTitleText, Text("keinFehler"));
             EXPECT_EQ(v.faultNumberText, QStringLiteral("-"));
         }},
        {"negative status word shows eight digits",
         [](PPO2& r) {
             r.PKE = 0x1028;
             r.PZD1 = static_cast<std::int16_t>(0x8000);
         },
         1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.statusWordHexText, QStringLiteral("ZSW: 0xFFFF8000"));
         }},
        {"no answer yet: status texts stay",
         [](PPO2& r) {
             r.PKE = 0;
             r.PZD1 = 0x0001;
         },
         1, [](const TTimerThread::xyz& v) { EXPECT_EQ(v.statusWordText, QString()); }},
        {"warnings 0x8001", [](PPO2& r) { r.PWE2 = static_cast<std::int16_t>(0x8001); }, 1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.warningBitsText, QStringLiteral("1000000000000001"));
             EXPECT_EQ(v.warningListText, QStringLiteral("Bit15, Bit0"));
         }},
        {"speed -8192 is -50 %",
         [](PPO2& r) {
             r.PZD4 = -8192;
             r.PZD5 = -120;
         },
         1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.speedText, Text("Istgesch_Lab") + QStringLiteral(" -50%"));
             EXPECT_EQ(v.currentText, Text("Iststrom_Lab") + QStringLiteral(" -120mA"));
         }},
        {"speed percentage truncated toward zero", [](PPO2& r) { r.PZD4 = -8193; }, 1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.speedText, Text("Istgesch_Lab") + QStringLiteral(" -50%"));
         }},
        {"temperature PWE1 0, PWE2 0xFFFF",
         [](PPO2& r) {
             r.PWE1 = 0;
             r.PWE2 = static_cast<std::int16_t>(0xFFFF);
         },
         1,
         [](const TTimerThread::xyz& v) { EXPECT_EQ(v.temperatureText, QStringLiteral("65535")); }},
        {"PPO1: speed and current untouched, HZSW from PZD2",
         [](PPO2& r) {
             r.PZD2 = 0x0305;
             r.PZD4 = 4096;
             r.PZD6 = 0x0700;
         },
         0,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.speedText, QStringLiteral("kept"));
             EXPECT_EQ(v.currentText, QStringLiteral("kept"));
             EXPECT_EQ(v.hzswText, QStringLiteral("HZSW 0x0305"));
             EXPECT_EQ(v.blockText, Text("AktualBlock_Lab") + QStringLiteral(" 3"));
         }},
        {"PPO2: HZSW from PZD6, block shifted arithmetically",
         [](PPO2& r) {
             r.PZD2 = 0x0305;
             r.PZD6 = static_cast<std::int16_t>(0xFE00);
         },
         1,
         [](const TTimerThread::xyz& v) {
             EXPECT_EQ(v.hzswText, QStringLiteral("HZSW 0xFFFFFE00"));
             EXPECT_EQ(v.blockText, Text("AktualBlock_Lab") + QStringLiteral(" -2"));
         }},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixedAnswerHost host;
        c.answer(host.received);
        TTimerThread thread(host);
        thread.setTelegramType(c.telegramType);
        // Marks that tell "left alone" from "computed".
        const_cast<TTimerThread::xyz&>(thread.values()).speedText = QStringLiteral("kept");
        const_cast<TTimerThread::xyz&>(thread.values()).currentText = QStringLiteral("kept");
        ASSERT_TRUE(thread.runMonitoringPass());
        EXPECT_EQ(host.shows, 2) << "two hand-overs per pass";
        c.check(thread.values());
    }
}

TEST(MonitoringPassTest, AnUndescribedFaultCodeKeepsThePreviousDescription) {
    FixedAnswerHost host;
    TTimerThread thread(host);
    host.received.PKE = 0x1028;
    host.received.PZD1 = 0x0008;
    host.received.setValue(4);
    ASSERT_TRUE(thread.runMonitoringPass());
    EXPECT_EQ(thread.values().faultTitleText, Text("Fehler"));
    EXPECT_EQ(thread.values().faultNumberText, QStringLiteral("4"));
    EXPECT_EQ(thread.values().faultDescriptionText, Text("Fehler-4"));
    EXPECT_EQ(host.outgoing.IND, 4) << "the fault memory is read at the newest fault's index";

    host.received.setValue(3);
    ASSERT_TRUE(thread.runMonitoringPass());
    EXPECT_EQ(thread.values().faultNumberText, QStringLiteral("3"));
    EXPECT_EQ(thread.values().faultDescriptionText, Text("Fehler-4"));
}

TEST(MonitoringPassTest, MarkerFollowsThePositionOnlyOnANonEmptyScale) {
    FixedAnswerHost host;
    TTimerThread thread(host);
    host.received.setValue(0);
    thread.setScale(-3000, 3000);
    ASSERT_TRUE(thread.runMonitoringPass());
    EXPECT_EQ(thread.values().markerPosition, 188); // 3000 * 327 / 6000 + 25
    EXPECT_EQ(thread.actualPosition(), 0);
    EXPECT_EQ(thread.values().actualPositionText, Text("Istpos_Lab") + QStringLiteral(" 0"));

    thread.setScale(100, 100);
    host.received.setValue(2500);
    ASSERT_TRUE(thread.runMonitoringPass());
    EXPECT_EQ(thread.values().markerPosition, 188) << "an empty scale leaves the marker";
    EXPECT_EQ(thread.actualPosition(), 2500);
}

TEST(MonitoringPassTest, MarkerArithmeticDoesNotOverflowFarOutsideTheScale) {
    const struct {
        std::int32_t position, start, end, left;
    } cases[] = {
        {0, -3000, 3000, 188},
        {-3000, -3000, 3000, 25},
        {3000, -3000, 3000, 352},
        {-1, 0, 7, -21},
        {2000000000, 0, 1000, 654000025},
        {2147483647, -2147483647 - 1, 2147483647, 352},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TTimerThread::MarkerLeft(c.position, c.start, c.end), c.left) << c.position;
    }
}

TEST(MonitoringPassTest, ControlWordTextShowsTheOutgoingWord) {
    FixedAnswerHost host;
    host.outgoing.PZD1 = 0x443F;
    TTimerThread thread(host);
    ASSERT_TRUE(thread.runMonitoringPass());
    EXPECT_EQ(thread.values().controlWordText, Text("show_STW") + QStringLiteral("443F"));
    EXPECT_EQ(TTimerThread::HexWord(0x0012), QStringLiteral("0012"));
}

// The caption is chosen directly by the language: only 0 is English.
TEST(MonitoringPassTest, MeaningWithoutAnyBitFollowsTheLanguage) {
    const struct {
        std::uint8_t language;
        const char* caption;
    } cases[] = {{0, "Description:"}, {1, "Bedeutung:"}, {2, "Bedeutung:"}};
    for (const auto& c : cases) {
        FixedAnswerHost host;
        host.language = c.language;
        host.received.PKE = 0x1028;
        TTimerThread thread(host);
        ASSERT_TRUE(thread.runMonitoringPass());
        EXPECT_EQ(thread.values().statusMeaningText, QString::fromLatin1(c.caption))
            << int(c.language);
    }
}

TEST(MonitoringPassTest, ATerminatedThreadEndsThePassAtOnce) {
    FixedAnswerHost host;
    TTimerThread thread(host);
    thread.terminate();
    EXPECT_FALSE(thread.runMonitoringPass());
    EXPECT_EQ(host.shows, 0);
}

} // namespace
