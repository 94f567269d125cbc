/*
 * Tests TSetpointGenerator on its own, without the motor model. The Generator helper loads a block
 * list, starts at a given block, and then advances one sample per Step by calling NextSetpoint
 * with zero feedback and a SpeedLimits it owns. Step returns Output, and Visits logs each change
 * of (block, pass). The cases cover speed ramps, position planning, loop markers, the halt bit,
 * unknown kinds, the ends of the 20-entry table, and how a block's current limit rewrites the
 * speed limits.
 */
#include "TSetpointGenerator.h"

#include "SimulationFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

struct Generator {
    TSetpointGenerator generator;
    // All five limits start at 16384. The current-limit test overwrites them, and Step passes them
    // by reference, so the generator can narrow them.
    SpeedLimits limits{16384, 16384, 16384, 16384, 16384};

    Generator(const std::vector<RefTab_st>& blocks, int startBlock = 0) {
        generator.LoadBlocks(blocks);
        generator.Start(startBlock);
    }
    double Step() {
        generator.NextSetpoint(0, 0, limits);
        return generator.Output();
    }
    // The (block, pass) pairs the generator goes through, each listed when it changes.
    std::vector<std::pair<int, int>> Visits(int calls) {
        std::vector<std::pair<int, int>> visits;
        for (int i = 0; i < calls; ++i) {
            Step();
            const std::pair visit{generator.CurrentBlock(), generator.PassCounter()};
            if (visits.empty() || visits.back() != visit) {
                visits.push_back(visit);
            }
        }
        return visits;
    }
};

TEST(SetpointGenerator, SpeedBlockWithoutRampsAcceleratesAndBrakesByOne) {
    Generator g({SpeedBlock(10, 2000, 0, 0), SpeedBlock(0, 2000, 0, 0)});
    // The ramp time advances 1/128 per sample, so the speed rises by 1/128 per sample.
    for (int call = 1; call <= 1280; ++call) {
        const double output = g.Step();
        if (call == 64 || call == 128 || call == 640) {
            EXPECT_DOUBLE_EQ(output, call / 128.0) << call;
        }
    }
    while (g.generator.CurrentBlock() == 0) {
        g.Step();
    }
    // Once the generator is in block 1, 128 further steps at 1/128 each take the speed from 10
    // down to 9.
    for (int call = 0; call < 127; ++call) {
        g.Step();
    }
    EXPECT_DOUBLE_EQ(g.Step(), 9.0);
}

TEST(SetpointGenerator, PositionBlockWithTooShortTimePlansWithFullSpeed) {
    // Speed 0 asks for a travel time; 1 sample cannot cover the distance (D < 0), so the
    // generator cruises at 32767, that is 32767 * 4 / 64 increments per sample.
    RefTab_st block = PositionBlock(1000000, 0, 1, 0x21);
    block.acceleration = block.deceleration = 32767;
    Generator g({block});
    double previous = g.Step();
    double fastest = 0;
    for (int call = 0; call < 1000; ++call) {
        const double output = g.Step();
        fastest = std::max(fastest, output - previous);
        previous = output;
    }
    // The fastest step is 32767 * 4 / 64 = 2047.9375 increments per sample.
    EXPECT_NEAR(fastest, 2047.9375, 0.2);
    EXPECT_NEAR(previous, 1000000, 1);
}

TEST(SetpointGenerator, LoopsRunTheirPassesFromTheLoopStart) {
    using Visits = std::vector<std::pair<int, int>>;
    const RefTab_st halt = SpeedBlock(5, 10, 0x20);
    struct Case {
        const char* name;
        std::vector<RefTab_st> blocks;
        int startBlock;
        Visits expected;
    };
    // A speed-0 block with a negative second value marks a loop, and -N runs N passes. After the
    // last pass, the generator moves on to the block after the marker. The halt block carries bit
    // 0x20 and ends each run.
    const Case cases[] = {
        {"three passes, then the block after the marker",
         {SpeedBlock(10, 10), SpeedBlock(20, 10), SpeedBlock(0, -3), halt},
         0,
         {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {3, 1}}},
        {"a second loop starts after the first marker",
         {SpeedBlock(10, 10), SpeedBlock(0, -2), SpeedBlock(20, 10), SpeedBlock(0, -2), halt},
         0,
         {{0, 1}, {0, 2}, {2, 1}, {2, 2}, {4, 1}}},
        {"the first loop starts at entry 0, not at the start block",
         {SpeedBlock(10, 10), SpeedBlock(20, 10), SpeedBlock(0, -2), halt},
         1,
         {{1, 1}, {0, 2}, {1, 2}, {3, 1}}},
    };
    for (const Case& c : cases) {
        Generator g(c.blocks, c.startBlock);
        EXPECT_EQ(g.Visits(5000), c.expected) << c.name;
        EXPECT_TRUE(g.generator.Halted()) << c.name;
    }
}

TEST(SetpointGenerator, EndlessLoopNeverLeaves) {
    // A marker of -32767 loops without end. Block 3 is never reached, and the pass counter stays
    // at 1.
    Generator g({SpeedBlock(10, 10), SpeedBlock(20, 10), SpeedBlock(0, -32767), SpeedBlock(5, 10)});
    const auto visits = g.Visits(20000);
    int entries = 0;
    for (const auto& [block, pass] : visits) {
        EXPECT_NE(block, 3);
        EXPECT_EQ(pass, 1);
        entries += block == 0;
    }
    EXPECT_GT(entries, 100);
}

TEST(SetpointGenerator, HaltBitHoldsTheSpeedAfterTheDwell) {
    // Ramp of one time unit (128 samples) to 100, then 100 samples of dwell.
    Generator g({SpeedBlock(100, 100, 0x20, 100), SpeedBlock(-50, 10)});
    // The ramp takes 128 samples and the dwell 100, so the halt comes at call 227 and not before.
    for (int call = 1; call < 227; ++call) {
        g.Step();
    }
    EXPECT_FALSE(g.generator.Halted());
    g.Step();
    EXPECT_TRUE(g.generator.Halted());
    for (int call = 0; call < 2000; ++call) {
        ASSERT_EQ(g.Step(), 100.0);
    }
    // The halt keeps the generator in block 0, so block 1's speed of -50 never takes effect.
    EXPECT_EQ(g.generator.CurrentBlock(), 0);
}

TEST(SetpointGenerator, CurrentLimitOfABlockTakesAnyHeadroom) {
    // A block's current of 4965 (about 5 A) narrows the speed controller's output to 32767 - 4965
    // and its integrator in the same proportion, whatever 32-bit headrooms are configured.
    constexpr std::int32_t kMin = INT32_MIN;
    struct Case {
        std::int32_t satOutSpd, satIntSpdBase;
        std::int32_t headroom, satIntSpd;
    };
    // With 16384 both limits narrow to 32767 - 4965 = 27802. Limits at INT32_MIN are replaced
    // outright.
    const Case cases[] = {
        {16384, 16384, 27802, 27802},
        {kMin, 16384, 27802, 32766}, // 32767 - 16383 / 2147516415 * 4965
        {kMin, kMin, 27802, 27802},
        {31767, 0, 31767, 0}, // a range of 1000 cannot take 4965: the configured values stay
    };
    for (const Case& c : cases) {
        Generator g({SpeedBlock(100, 100)});
        g.limits = {c.satOutSpd, c.satIntSpdBase, c.satOutSpd, c.satOutSpd, c.satIntSpdBase};
        g.Step();
        EXPECT_EQ(g.limits.headroom, c.headroom) << c.satOutSpd << " " << c.satIntSpdBase;
        EXPECT_EQ(g.limits.headroomBase, c.headroom) << c.satOutSpd << " " << c.satIntSpdBase;
        EXPECT_EQ(g.limits.satIntSpd, c.satIntSpd) << c.satOutSpd << " " << c.satIntSpdBase;
    }
}

TEST(SetpointGenerator, UnknownKindHoldsTheOutputForever) {
    // The third argument, 3, is a kind the generator does not know. The output stays 0 and block 1
    // is never entered.
    Generator g({SpeedBlock(100, 10, 3), SpeedBlock(50, 10)});
    for (int call = 0; call < 1000; ++call) {
        ASSERT_EQ(g.Step(), 0.0);
    }
    EXPECT_EQ(g.generator.CurrentBlock(), 0);
}

TEST(SetpointGenerator, StaysInsideTheTwentyEntries) {
    struct Case {
        const char* name;
        std::vector<RefTab_st> blocks;
        int lastBlock;
        double heldOutput;
    };
    std::vector<RefTab_st> twenty;
    for (int i = 0; i < 20; ++i) {
        // Block i runs at 10 * (i + 1) with a dwell of 1000, so the last entry holds 200 and entry
        // 18 holds 190.
        twenty.push_back(SpeedBlock(10 * (i + 1), 5, 0, 1000));
    }
    std::vector<RefTab_st> markerLast = twenty;
    // With a loop marker in the last entry, the step past it would fall outside the table, so the
    // run ends at entry 18.
    markerLast[19] = SpeedBlock(0, -2);
    const Case cases[] = {
        {"the last entry has no successor", twenty, 19, 200},
        {"the step past a marker in the last entry", markerLast, 18, 190},
    };
    for (const Case& c : cases) {
        Generator g(c.blocks);
        for (int call = 0; call < 20000; ++call) {
            g.Step();
        }
        EXPECT_TRUE(g.generator.Halted()) << c.name;
        EXPECT_EQ(g.generator.CurrentBlock(), c.lastBlock) << c.name;
        EXPECT_EQ(g.Step(), c.heldOutput) << c.name;
    }
}

TEST(SetpointGenerator, LaterRunsKeepEntriesBeyondTheirList) {
    TSetpointGenerator generator;
    std::vector<RefTab_st> blocks(25);
    for (int i = 0; i < 25; ++i) {
        blocks[i].position = i;
    }
    generator.LoadBlocks(blocks);
    // Only the first 20 of the 25 loaded entries make up the table.
    EXPECT_EQ(generator.Table()[19].position, 19);
    // A one-entry list overwrites entry 0 only, and entries 1 onward keep the earlier load's
    // values.
    generator.LoadBlocks(std::vector<RefTab_st>{PositionBlock(-1, 0, 0)});
    EXPECT_EQ(generator.Table()[0].position, -1);
    EXPECT_EQ(generator.Table()[1].position, 1);
}

} // namespace
