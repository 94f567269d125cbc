#include "CycleTiming.h"
#include "BusParameters.h"
#include "ProgramParameterSets.h"

#include <gtest/gtest.h>

using namespace vline;
using namespace std::chrono_literals;

namespace {
BusParameters programSet(std::uint8_t baudRateCode) {
    return *BusParameters::fromBytes(test_sets::busParameters(baudRateCode));
}
} // namespace

TEST(CycleTimingTest, CountsTelegramsDelaysIdleTimesAndTheToken) {
    // One PPO2 slave with the program's set: request and response SD2 frames of 9 + 20
    // characters of 11 bits, min_TSDR 22, TID1 = 33 + 2 + 2 * 55 + 0 = 145 after the response,
    // and one token frame of 3 characters followed by TID1.
    const std::uint64_t exchange = 29 * 11 + 22 + 29 * 11 + 145;
    const std::uint64_t token = 3 * 11 + 145;
    const IoLengths ppo2{20, 20};

    struct Case {
        std::uint8_t baudRateCode;
        std::chrono::nanoseconds frameTime;
    };
    for (const Case c : {Case{6, 655'333ns}, Case{9, 81'917ns}}) {
        const CycleTiming t = CycleTiming::compute(programSet(c.baudRateCode), {&ppo2, 1}, 1);
        EXPECT_EQ(t.frameBits, exchange + token);
        EXPECT_EQ(t.frameTime, c.frameTime);
        // Min_Slave_Interval 500 x 100 us bounds the cycle of the program's set.
        EXPECT_EQ(t.minSlaveInterval, 50ms);
        EXPECT_EQ(t.cycleTime, 50ms);
    }
}

TEST(CycleTimingTest, FramesBoundTheCycleWhenTheIntervalIsShort) {
    BusParameters bus = programSet(6);
    bus.minSlaveInterval = 1;
    const std::vector<IoLengths> slaves = {{20, 20}, {12, 12}, {0, 4}};
    const CycleTiming t = CycleTiming::compute(bus, slaves, 2);
    const std::uint64_t expected = (29 + 29) * 11 + 22 + 145 + (21 + 21) * 11 + 22 + 145 +
                                   (13 + 6) * 11 + 22 + 145 // no inputs: SD1 response
                                   + 2 * (3 * 11 + 145);
    EXPECT_EQ(t.frameBits, expected);
    EXPECT_GT(t.frameTime, t.minSlaveInterval);
    EXPECT_EQ(t.cycleTime, t.frameTime);
}
