#include "DriveHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vdrive::test {
namespace {

using std::chrono::milliseconds;

constexpr std::uint16_t TargetReached = 0x0400;
constexpr std::uint16_t TraversingActive = 0x2000;
constexpr std::uint16_t Fault = 0x0008;

// The axis runs the motor and controller model with the factory setting: motor 563, 46.92
// increments per unit (16384 per motor revolution, gear 6.3, 2.2 mm per gear revolution) and a
// reference speed of 10000 units/s. The model measures the position with a quantisation noise of
// +-0.5 increment, so a measured speed jitters by up to one increment per sample: 2000 / 46.92 =
// 42.6 units/s, 70 in the speed word.
constexpr double kSpeedNoise = 42.7;
constexpr int kSpeedWordNoise = 70;
// At rest the axis stands within the positioning window (parameter 29) of its target: static
// friction may hold it a little short.
constexpr double kWindow = 10;
// The position loop (P gain 8000 / 32767 on the halved error in increments, giving 1/16 increment
// per sample) makes the axis follow a set-point at speed v at a distance of v times its time
// constant 16 / (2 * 8000 / 32767 / 2) samples = 65.5 samples = 32.8 ms.
constexpr double kLoopSeconds = 65.5 / 2000;

std::int16_t speedWord(const DriveHarness::Answer& a) {
    return static_cast<std::int16_t>(a.words[7]);
}

class MotionTest : public testing::Test {
protected:
    double position() { return bus.drive().status().position; }

    TempFolder folder;
    DriveHarness bus{folder.storePath()};
};

// Block 4 ramps of 50000 units/s^2 and half the reference speed of 10000 units/s: 0.1 s up,
// 0.9 s at 5000 units/s, 0.1 s down.
TEST_F(MotionTest, TaskToTheTargetParameterFollowsItsTrapezoid) {
    bus.writeDouble(39, 5000);
    bus.writeWord(41, 8192);
    bus.enable();
    bus.toggleStart();
    auto a = bus.cycle();
    EXPECT_EQ(a.zsw() & (TraversingActive | TargetReached), TraversingActive);

    // The current at a quarter of the speed while accelerating and while braking differs by the
    // torque of the ramps: 2 * J * a / km with the motor's inertia and torque constant.
    double accelerating = 0;
    double braking = 0;
    const auto quarterSpeed = [&](double& current) {
        return [&current](const DriveHarness::Answer& x) {
            if (std::abs(static_cast<std::int16_t>(x.words[7]) - 4096) < 50) {
                current = static_cast<std::int16_t>(x.words[8]);
            }
        };
    };
    bus.run(milliseconds(100), quarterSpeed(accelerating));
    a = bus.run(milliseconds(400));
    // The noise and what is left of the speed loop's overshoot after reaching the speed.
    EXPECT_NEAR(speedWord(a), 8192, kSpeedWordNoise + 30) << "speed, 16384 = 100 %";
    EXPECT_GT(static_cast<std::int16_t>(a.words[8]), 0);
    a = bus.run(milliseconds(500));
    EXPECT_EQ(a.zsw() & TraversingActive, TraversingActive) << "1.0 s: still on its way";
    bus.run(milliseconds(100), quarterSpeed(braking));
    // The ramps' torque in the model's current unit: amperes of torque current are
    // iq / (992 * kiq * sqrt(2)) with kiq = 1.1, the drive reports iq * 33 / 32768 A.
    const double ramps = 2.0 * 0.00002 * 50000 * (46917.8 / 1000 / 16384) * 2 * 3.14159265 / 0.06;
    const double reported = 992 * 1.1 * std::sqrt(2.0) * 33 / 32768;
    EXPECT_NEAR(accelerating - braking, ramps * reported * 1000, 80);
    a = bus.run(milliseconds(10));
    EXPECT_EQ(a.zsw() & TraversingActive, 0) << "1.11 s: the set-point has arrived";
    // The speed controller's integrator carried the friction at speed (3.6 A at 5000 units/s);
    // it unwinds while the axis overshoots by some 50 units and returns.
    EXPECT_EQ(a.zsw() & TargetReached, 0) << "the axis is still on its way";
    ASSERT_TRUE(bus.runUntil([](const auto& x) { return (x.zsw() & TargetReached) != 0; },
                             milliseconds(500)));
    a = bus.cycle();
    EXPECT_NEAR(static_cast<std::int32_t>((a.words[5] << 16) | a.words[6]), 5000, kWindow);
    EXPECT_NEAR(bus.read(40).value(), 5000, kWindow);
    bus.run(milliseconds(300));
    EXPECT_LE(std::abs(speedWord(bus.cycle())), kSpeedWordNoise) << "settled";
}

// AUS 3 while the axis travels at 5000 units/s brakes with the quick-stop deceleration of
// parameter 34 (10000 units/s^2: 1250 units, 0.5 s), not with the task's ramp of 50000 units/s^2
// (250 units, 0.1 s). The axis follows the braking set-point at the loop's distance.
TEST_F(MotionTest, Aus3WhileMovingBrakesWithTheQuickStopDeceleration) {
    bus.writeElementDouble(34, 3, 10000);
    bus.writeDouble(39, 1000000);
    bus.writeWord(41, 8192);
    bus.enable();
    bus.toggleStart();
    bus.run(milliseconds(500));
    ASSERT_NEAR(bus.drive().status().speed, 5000, kSpeedNoise + 20);
    const double from = position();
    bus.setControlWord(bus.controlWord() & ~0x0004);
    bus.run(milliseconds(250));
    EXPECT_NEAR(bus.drive().status().speed, 2500 + 10000 * kLoopSeconds, kSpeedNoise + 30)
        << "half-way down after 0.25 s, the axis a loop's time behind";
    bus.run(milliseconds(1000));
    EXPECT_LE(std::fabs(bus.drive().status().speed), kSpeedNoise);
    // The ramp's 1250 units and the following distance the axis had at 5000 units/s.
    EXPECT_NEAR(position() - from, 1250 + 5000 * kLoopSeconds, 15);
}

TEST_F(MotionTest, EveryChangeOfBit6StartsTheNextTask) {
    bus.writeWord(41, 8192);
    bus.enable();
    for (const std::int32_t target : {2000, -1000, 1500}) {
        bus.writeDouble(39, target);
        bus.toggleStart();
        ASSERT_TRUE(bus.runUntil(
            [](const auto& x) {
                return (x.zsw() & TargetReached) != 0 && (x.zsw() & TraversingActive) == 0;
            },
            milliseconds(2000)))
            << target;
        EXPECT_NEAR(bus.read(40).value(), target, kWindow);
    }
}

struct ProgramCase {
    int telegram;
};

class BlockProgramTest : public testing::TestWithParam<int> {};

// Block 5 opens a loop at block 6; blocks 6 and 7 move +1000 and -400 and dwell half a second,
// long enough for the axis to settle; the marker in block 8 runs them three times; block 9 goes
// to 5000 and stops; block 10 never runs.
TEST_P(BlockProgramTest, RunsALoopAndStopsAfterTheMarkedBlock) {
    TempFolder folder;
    DriveHarness bus(folder.storePath(), GetParam());
    bus.writeBlock(5, {0, 0, 0, 0, 0, 0, 0});
    bus.writeBlock(6, {1000, 1000, 2, 5000, 100000, 100000, 6000});
    bus.writeBlock(7, {-400, 1000, 2, 5000, 100000, 100000, 6000});
    bus.writeBlock(8, {0, -3, 0, 0, 0, 0, 0});
    bus.writeBlock(9, {5000, 1, 0x21, 5000, 100000, 100000, 6000});
    bus.writeBlock(10, {9999, 1, 1, 5000, 100000, 100000, 6000});
    bus.enable();
    bus.selectBlock(5);
    bus.toggleStart();

    // The blocks shown in HZSW and the positions where the axis stood when each block ended.
    std::vector<int> blocks;
    std::vector<double> rests;
    double previous = 0;
    bool finished = false;
    for (int i = 0; i < 20000 && !finished; ++i) {
        const auto a = bus.cycle();
        const int block = a.hzsw(GetParam()) >> 8;
        if (blocks.empty() || blocks.back() != block) {
            if (blocks.size() >= 2) {
                rests.push_back(previous);
            }
            blocks.push_back(block);
        }
        previous = bus.drive().status().position;
        finished = (a.zsw() & TraversingActive) == 0;
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(blocks, (std::vector<int>{5, 6, 7, 6, 7, 6, 7, 9}));
    const std::vector<double> targets{1000, 600, 1600, 1200, 2200, 1800};
    ASSERT_EQ(rests.size(), targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_NEAR(rests[i], targets[i], kWindow) << i;
    }
    ASSERT_TRUE(bus.runUntil([](const auto& x) { return (x.zsw() & TargetReached) != 0; },
                             milliseconds(1000)));
    EXPECT_EQ(bus.cycle().hzsw(GetParam()) >> 8, 9);
    EXPECT_NEAR(bus.drive().status().position, 5000, kWindow);
}

INSTANTIATE_TEST_SUITE_P(BothTelegrams, BlockProgramTest, testing::Values(1, 2),
                         [](const auto& info) { return "PPO" + std::to_string(info.param); });

TEST_F(MotionTest, IntermediateStopHoldsAndBit5Resumes) {
    bus.writeDouble(39, 20000);
    bus.enable();
    bus.toggleStart();
    bus.run(milliseconds(500));
    bus.setControlWord(bus.controlWord() & ~0x0020);
    auto a = bus.run(milliseconds(600));
    const double held = position();
    a = bus.run(milliseconds(200));
    EXPECT_NEAR(position(), held, 0.1);
    EXPECT_EQ(a.zsw() & TraversingActive, TraversingActive);
    EXPECT_EQ(a.hzsw(2) & 0x0002, 0x0002);
    bus.setControlWord(bus.controlWord() | 0x0020);
    EXPECT_TRUE(bus.runUntil([](const auto& x) { return (x.zsw() & TargetReached) != 0; },
                             milliseconds(10000)));
    EXPECT_NEAR(position(), 20000, kWindow);
}

TEST_F(MotionTest, ClearingBit4RejectsTheTask) {
    bus.writeDouble(39, 20000);
    bus.enable();
    bus.toggleStart();
    bus.run(milliseconds(500));
    bus.setControlWord(bus.controlWord() & ~0x0010);
    const auto a = bus.run(milliseconds(300));
    EXPECT_EQ(a.zsw() & (TraversingActive | TargetReached), 0);
    // The axis overshoots the quick stop and settles back within a second.
    bus.run(milliseconds(700));
    EXPECT_LE(std::fabs(bus.drive().status().speed), kSpeedNoise);
    EXPECT_LT(position(), 20000);
}

TEST_F(MotionTest, JogBitsMoveWithBlocks2And1) {
    bus.enable();
    bus.setControlWord(0x443F | 0x0100);
    auto a = bus.run(milliseconds(500));
    EXPECT_NEAR(speedWord(a), 16384 * 2000 / 10000, kSpeedWordNoise) << "block 2 speed";
    EXPECT_EQ(a.hzsw(2) & 0x0004, 0x0004);
    bus.setControlWord(0x443F);
    bus.run(milliseconds(200));
    const double afterPlus = position();
    EXPECT_GT(afterPlus, 800);
    EXPECT_LE(std::fabs(bus.drive().status().speed), kSpeedNoise);
    bus.setControlWord(0x443F | 0x0200);
    bus.run(milliseconds(500));
    bus.setControlWord(0x443F);
    bus.run(milliseconds(200));
    EXPECT_LT(position(), afterPlus - 800);
}

TEST_F(MotionTest, MovingBeyondASoftwareLimitEndsInAFault) {
    bus.writeDouble(6, -1000);
    bus.writeDouble(7, 3000);
    bus.writeDouble(39, 5000);
    bus.writeWord(41, 8192);
    bus.enable();
    bus.toggleStart();
    ASSERT_TRUE(
        bus.runUntil([](const auto& x) { return (x.zsw() & Fault) != 0; }, milliseconds(3000)));
    EXPECT_EQ(bus.readElement(947, bus.read(952).pwe2()).pwe2(), 4);
    bus.run(milliseconds(500));
    EXPECT_GT(position(), 3000);
    EXPECT_LT(position(), 3200);

    bus.setControlWord(0x44BF);
    bus.cycle();
    bus.setControlWord(0x443E);
    bus.cycle();
    bus.enable();
    bus.writeDouble(39, 0);
    bus.toggleStart();
    EXPECT_TRUE(bus.runUntil([](const auto& x) { return (x.zsw() & TargetReached) != 0; },
                             milliseconds(3000)))
        << "moving back inside is allowed";
}

TEST_F(MotionTest, ExternalSetPointsComeFromTheProcessData) {
    bus.writeWord(700, 2);
    bus.writeDouble(39, 99999); // not used in this mode
    bus.enable();
    auto& out = bus.outputs();
    out[5] = 0;
    out[6] = 3000;
    out[7] = 8192;
    out[8] = 6000;
    bus.toggleStart();
    const auto a = bus.run(milliseconds(400));
    EXPECT_NEAR(speedWord(a), 8192, kSpeedWordNoise + 30);
    EXPECT_TRUE(bus.runUntil([](const auto& x) { return (x.zsw() & TargetReached) != 0; },
                             milliseconds(1000)));
    EXPECT_NEAR(position(), 3000, kWindow);
}

TEST_F(MotionTest, WithoutCurrentTheAxisCannotFollowAndFaults) {
    bus.writeBlock(5, {20000, 1, 0x21, 10000, 100000, 100000, 0});
    bus.enable();
    bus.selectBlock(5);
    bus.toggleStart();
    ASSERT_TRUE(
        bus.runUntil([](const auto& x) { return (x.zsw() & Fault) != 0; }, milliseconds(3000)));
    EXPECT_EQ(bus.drive().status().activeFaults, 2);
    EXPECT_EQ(position(), 0);
}

TEST_F(MotionTest, ReferencingSetsTheReferencePoint) {
    bus.writeElementDouble(33, 5, 777);
    bus.enable();
    EXPECT_EQ(bus.cycle().zsw() & 0x0800, 0);
    bus.setControlWord(0x443F | 0x0800);
    EXPECT_EQ(bus.cycle().zsw() & 0x0800, 0x0800);
    EXPECT_EQ(bus.read(40).value(), 777);
    bus.unlock();
    bus.writeDouble(40, 100);
    EXPECT_EQ(bus.writeMotor(653, 16).pke(), 0x212C);
    EXPECT_EQ(bus.read(40).value(), 777);
}

TEST_F(MotionTest, SpeedControlFollowsTheSpeedSetPoint) {
    bus.writeWord(700, 1);
    bus.enable();
    bus.outputs()[7] = 4096; // 25 %
    auto a = bus.run(milliseconds(600));
    EXPECT_NEAR(speedWord(a), 4096, kSpeedWordNoise + 30);
    bus.outputs()[7] = static_cast<std::uint16_t>(-8192);
    a = bus.run(milliseconds(500));
    EXPECT_NEAR(speedWord(a), -8192, kSpeedWordNoise + 30);
}

} // namespace
} // namespace vdrive::test
