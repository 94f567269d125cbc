#include "DriveHarness.h"

#include <gtest/gtest.h>

#include <random>

namespace vdrive::test {
namespace {

class ParameterChannelTest : public testing::Test {
protected:
    TempFolder folder;
    DriveHarness bus{folder.storePath()};
};

struct ReadCase {
    const char* what;
    std::uint16_t pke;
    std::uint16_t ind;
    std::uint16_t answerPke;
    std::int32_t value;
};

TEST_F(ParameterChannelTest, ReadsEveryWidthAndKindWithItsResponseIdentifier) {
    const ReadCase cases[] = {
        {"word", 0x1001, 0, 0x1001, 1},
        {"double word", 0x1002, 0, 0x2002, 22000},
        {"negative word, high word zero", 0x1004, 0, 0x1004, 0xFFFA},
        {"array word", 0x63C4, 0x0300, 0x43C4, 0x2104},
        {"array double word", 0x6011, 0x0200, 0x5011, 400},
        {"indexed motor parameter", 0x112C, 652 << 4, 0x212C, 80},
        {"block table selection", 0x6014, 0x0100, 0x5014, 1},
        {"jog block speed", 0x6014, 0x0500, 0x5014, -2000},
    };
    for (const auto& c : cases) {
        const auto a = bus.request(c.pke, c.ind);
        EXPECT_EQ(a.pke(), c.answerPke) << c.what;
        EXPECT_EQ(a.ind(), c.ind) << c.what;
        EXPECT_EQ(a.value(), c.value) << c.what;
    }
}

TEST_F(ParameterChannelTest, WritesEveryWidthAndKindAndReadsThemBack) {
    bus.unlock();
    struct WriteCase {
        const char* what;
        std::uint16_t pke;
        std::uint16_t ind;
        std::int32_t value;
        std::uint16_t answerPke;
        std::uint16_t readPke;
    };
    const WriteCase cases[] = {
        {"word", 0x2029, 0, 8192, 0x1029, 0x1029},
        {"signed word as the program sends it", 0x2004, 0, -1, 0x1004, 0x1004},
        {"double word", 0x3027, 0, -123456, 0x2027, 0x1027},
        {"array word", 0x701F, 0x0200, 0x85, 0x401F, 0x601F},
        {"array double word", 0x8020, 0x0400, 0x00010002, 0x5020, 0x6020},
        {"protected motor parameter", 0x312C, 542 << 4, 5, 0x212C, 0x112C},
    };
    for (const auto& c : cases) {
        const auto written = bus.request(c.pke, c.ind, c.value);
        EXPECT_EQ(written.pke(), c.answerPke) << c.what;
        const auto back = bus.request(c.readPke, c.ind);
        const std::int32_t expected =
            (c.answerPke >> 12) == 1 || (c.answerPke >> 12) == 4 ? (c.value & 0xFFFF) : c.value;
        EXPECT_EQ(back.value(), expected) << c.what;
    }
}

TEST_F(ParameterChannelTest, BlockTableWritesGoToTheSelectedBlock) {
    bus.writeElementDouble(20, 1, 7);
    bus.writeElementDouble(20, 2, 4321);
    bus.writeElementDouble(20, 8, 1500);
    bus.writeElementDouble(20, 1, 6);
    EXPECT_EQ(bus.readElement(20, 2).value(), 0);
    bus.writeElementDouble(20, 1, 7);
    EXPECT_EQ(bus.readElement(20, 2).value(), 4321);
    EXPECT_EQ(bus.readElement(20, 8).value(), 1500);
}

struct ErrorCase {
    const char* what;
    std::uint16_t pke;
    std::uint16_t ind;
    std::int32_t value;
    std::uint16_t error;
};

TEST_F(ParameterChannelTest, AnswersRequestsItCannotExecuteWithTheirErrorNumber) {
    const ErrorCase cases[] = {
        {"unknown parameter", 0x13E7, 0, 0, 0},
        {"number outside every table", 0x1FFF, 0, 0, 0},
        {"read-only parameter", 0x23B9, 0, 1, 1},
        {"read-only array element", 0x702F, 0x0100, 30, 1},
        {"below the limit", 0x2396, 0, 2, 2},
        {"above the limit", 0x2396, 0, 127, 2},
        {"word with a high word", 0x2396, 0, 70000, 2},
        {"code not among the allowed", 0x2001, 0, 5, 2},
        {"block selection 0", 0x8014, 0x0100, 0, 2},
        {"block selection outside the table", 0x8014, 0x0100, 21, 2},
        {"block selection above 65535", 0x8014, 0x0100, 70000, 2},
        {"input function above 22", 0x701F, 0x0100, 23, 2},
        {"subindex beyond the array", 0x6011, 0x0700, 0, 3},
        {"subindex 0", 0x6011, 0x0000, 0, 3},
        {"odd low byte of IND", 0x6011, 0x0201, 0, 3},
        {"code 20 placing its index by 4 bits", 0x8014, 0x0010, 1, 3},
        {"motor index not in the table", 0x112C, 999 << 4, 0, 3},
        {"motor index with low bits", 0x112C, (652 << 4) | 1, 0, 3},
        {"array request on a scalar", 0x6002, 0x0100, 0, 4},
        {"array write on a scalar", 0x8002, 0x0100, 1, 4},
        {"word write to a double word", 0x2002, 0, 1, 5},
        {"double-word write to a word", 0x3001, 0, 1, 5},
        {"scalar read of an array", 0x1011, 0, 0, 5},
        {"array word write to a double-word array", 0x7011, 0x0100, 1, 5},
        {"protected without the access code", 0x312C, 542 << 4, 5, 11},
        {"motor defaults without the access code", 0x23CA, 0, 2, 11},
        {"factory setting without the access code", 0x23CB, 0, 90, 11},
        {"wrong access code", 0x3398, 0, 1234, 12},
        {"description request", 0x4001, 0, 0, 9},
        {"text request", 0xF001, 0, 0, 15},
        {"reserved request identifier", 0xA001, 0, 0, 18},
    };
    for (const auto& c : cases) {
        const auto a = bus.request(c.pke, c.ind, c.value);
        EXPECT_EQ(a.pke(), 0x7000 | (c.pke & 0x0FFF)) << c.what;
        EXPECT_EQ(a.ind(), c.ind) << c.what;
        EXPECT_EQ(a.pwe2(), c.error) << c.what;
    }
}

TEST_F(ParameterChannelTest, RefusesWritesThatTheOperatingStateForbids) {
    bus.enable();
    bus.writeDouble(39, 100000);
    bus.toggleStart();
    bus.run(std::chrono::milliseconds(100));
    EXPECT_EQ(bus.writeDouble(40, 0).pwe2(), 17) << "set the position while moving";
    EXPECT_EQ(bus.writeWord(700, 1).pwe2(), 17) << "change the mode while moving";
    EXPECT_EQ(bus.writeWord(970, 1).pwe2(), 17) << "defaults while in operation";
    ASSERT_TRUE(bus.drive().injectFault(16));
    EXPECT_EQ(bus.writeWord(952, 0).pwe2(), 17) << "clear the fault memory with a fault present";
}

TEST_F(ParameterChannelTest, RequestZeroIsAnsweredWithPkeZero) {
    bus.read(2);
    const auto a = bus.request(0x0000, 0, 0);
    EXPECT_EQ(a.pke(), 0);
    EXPECT_EQ(a.value(), 0);
}

TEST_F(ParameterChannelTest, AnswersInTheCycleAfterTheRequestAndOnlyThen) {
    bus.read(1);
    bus.outputs()[0] = 0x1002;
    EXPECT_EQ(bus.cycle().pke(), 0x1001) << "the previous answer stands for one cycle";
    EXPECT_EQ(bus.cycle().pke(), 0x2002);
}

// A real drive answers 2 to 150 ms after the request; the answer still comes in a cycle of its
// own, never in the one that brought the request.
TEST_F(ParameterChannelTest, AnAnswerDelayHoldsTheAnswerBackForThatTime) {
    for (const int delayMs : {0, 1, 20, 150}) {
        TempFolder delayedFolder;
        DriveConfig config = DriveHarness::config(delayedFolder.storePath());
        config.answerDelay = std::chrono::milliseconds(delayMs);
        DriveHarness delayed(config);
        delayed.read(1);
        delayed.outputs()[0] = 0x1002;
        int cycles = 1;
        while (delayed.cycle().pke() != 0x2002 && cycles < 1000) {
            ++cycles;
        }
        // One cycle is one millisecond here; the request's own cycle never carries the answer.
        EXPECT_EQ(cycles, std::max(2, delayMs + 1)) << delayMs << " ms";
    }
}

TEST_F(ParameterChannelTest, ExecutesAStandingWriteOnceAndKeepsItsAnswerCurrent) {
    bus.enable();
    const auto set = bus.writeDouble(40, 1000);
    EXPECT_EQ(set.value(), 1000);
    bus.setControlWord(0x443F | 0x0100); // jog + while the write of parameter 40 stands
    const auto moved = bus.run(std::chrono::milliseconds(300));
    EXPECT_GT(moved.value(), 1100) << "the write is not executed again, the answer follows";
    EXPECT_EQ(moved.pke(), 0x2028);
}

TEST_F(ParameterChannelTest, AWriteReplacedBeforeItsAnswerIsStillExecuted) {
    bus.outputs()[0] = 0x3027;
    bus.outputs()[3] = 777;
    bus.cycle();
    EXPECT_EQ(bus.read(41).pke(), 0x1029);
    EXPECT_EQ(bus.read(39).value(), 777);
}

TEST_F(ParameterChannelTest, ArbitraryRequestsNeverCorruptTheParameterTable) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    std::uniform_int_distribution<int> known(0, 1000);
    for (int i = 0; i < 20000; ++i) {
        const auto identifier = static_cast<std::uint16_t>(any(random) & 0xF000);
        const auto number =
            static_cast<std::uint16_t>(i % 2 == 0 ? known(random) : any(random) & 0xFFF);
        bus.outputs() = {static_cast<std::uint16_t>(identifier | number),
                         static_cast<std::uint16_t>(any(random)),
                         static_cast<std::uint16_t>(any(random)),
                         static_cast<std::uint16_t>(any(random)),
                         0,
                         0,
                         0,
                         0,
                         0,
                         static_cast<std::uint16_t>(any(random))};
        bus.cycle();
    }
    // Every value the drive keeps is still inside its limits and every read is answered.
    bus.outputs() = {};
    for (const ParameterInfo& p : parameterTable()) {
        for (const ValueInfo& v : p.values) {
            const auto value = bus.drive().parameter(p.number, v.index);
            ASSERT_TRUE(value.has_value()) << p.number << "." << v.index;
            if (v.access != Access::ReadOnly && p.number != 920 && p.number != 952) {
                EXPECT_GE(*value, v.min) << p.number << "." << v.index;
                EXPECT_LE(*value, v.max) << p.number << "." << v.index;
            }
        }
    }
    EXPECT_EQ(bus.read(2).pke() >> 12, 2);
}

} // namespace
} // namespace vdrive::test
