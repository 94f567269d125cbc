#include "DriveHarness.h"
#include "ModelInputs.h"
#include "MotorPresets.h"
#include "ParameterTable.h"
#include "ParameterValues.h"
#include "SimulationRecorder.h"
#include "TMotSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vdrive::test {
namespace {

using std::chrono::milliseconds;

constexpr std::uint16_t Fault = 0x0008;
constexpr std::uint16_t Warning = 0x0080;

// Keeps every sample of a run: measured position (increments), speed (increments per sample)
// and the actual and reference currents (mA).
class EverySample final : public SimulationRecorder {
public:
    struct Sample {
        double position;
        double speed;
        double current;
        double currentReference;
    };
    void Begin(std::size_t) override {}
    bool Record(std::int64_t, double, const SimulationValues& v) override {
        samples.push_back({v[1], v[3], v[8], v[9]});
        return true;
    }
    std::vector<Sample> samples;
};

// The simulation model with the drive's factory parameters, counting in increments.
TMotSim factoryModel(const ParameterValues& values) {
    TMotSim sim;
    sim.SetControllerValues(controllerValues(values));
    sim.SetMotorData(motorData(values));
    sim.SetPositionFactor(1);
    sim.SetSpeedFactor(1);
    return sim;
}

TEST(ModelInputs, ControllerValuesAreParameter300ByNameAndTheMotorIsItsType) {
    ParameterValues values;
    // The factory controller values in the model's order (_pole_pairs ... MTTol).
    const TMotSim::ControllerValues factory{
        4,    16384, 1000, 20000, 0,     2000,  0, 0, 0, 16000, 2,   500, 0,  16384, 16384, 0,  0,
        8000, 0,     0,    0,     16384, 16384, 0, 0, 0, 1000,  500, 0,   80, 100,   100,   100};
    EXPECT_EQ(controllerValues(values), factory);
    values.set(pnu::MotorParameters, 657, 700);
    values.set(pnu::MotorParameters, 660, -3);
    const TMotSim::ControllerValues changed = controllerValues(values);
    EXPECT_EQ(changed[kFetProtPT], 700);
    EXPECT_EQ(changed[kCalSpd], -3);

    EXPECT_EQ(motorData(values), *MotorPreset("563"));
    values.set(pnu::MotorType, 0, 643);
    EXPECT_EQ(motorData(values), *MotorPreset("643"));
}

TEST(ModelInputs, BlocksTakeTheDrivesScaleAndLimits) {
    ParameterValues values;
    const MotionScale scale = MotionScale::from(values);
    const BlockLimits limits{20000, 100000000, 6000};
    // 46.92 increments per unit, 2000 samples per second.
    const RefTab_st b = modelBlock({-1000, 7, 2, -4000, 50000, 0, 9000}, scale, limits);
    EXPECT_NEAR(b.position, -1000 * scale.incrementsPerUnit, 1e-6);
    EXPECT_EQ(b.time, 7);
    EXPECT_EQ(b.mode, 2);
    EXPECT_NEAR(b.speed, 4000.0 / 2000 * scale.incrementsPerUnit * 16, 1e-9)
        << "a position block's direction comes from its target";
    EXPECT_NEAR(b.acceleration, 50000.0 / 4e6 * scale.incrementsPerUnit * 2048, 1e-9);
    EXPECT_EQ(b.deceleration, 0) << "the generator's own smallest ramp";
    EXPECT_EQ(b.current, 5958) << "limited to parameter 34's 6000 mA, 32768 = 33 A";

    const RefTab_st fast = modelBlock({0, 1, 0, -90000, 200000000, 1, 100}, scale, limits);
    EXPECT_NEAR(fast.speed, -20000.0 / 2000 * scale.incrementsPerUnit * 16, 1e-9)
        << "a speed block keeps its sign within the maximum speed";
    EXPECT_NEAR(fast.acceleration, 1e8 / 4e6 * scale.incrementsPerUnit * 2048, 1e-6);
    EXPECT_EQ(fast.current, 99);
}

// The same block on the drive and in the simulation: the drive's position, speed and current at
// every millisecond are the simulation's at the same sample, but for the measuring noise that
// the two draw differently.
TEST(ModelAxis, TheDriveMovesAsTheSimulationRunsTheSameBlock) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    const TraversingBlock block{2000, 1, 0x21, 5000, 50000, 50000, 6000};
    bus.writeBlock(5, block);
    bus.enable();
    bus.selectBlock(5);

    ParameterValues values;
    const MotionScale scale = MotionScale::from(values);
    TMotSim sim = factoryModel(values);
    sim.SetSimulationTime(1);
    EverySample recorded;
    ASSERT_EQ(sim.Simulate({modelBlock(block, scale, {20000, 100000000, 6000})}, recorded).english,
              "");

    bus.toggleStart();
    double worstPosition = 0;
    double worstSpeed = 0;
    double worstCurrent = 0;
    for (int ms = 1; ms < 1000; ++ms) {
        bus.cycle();
        // After ms cycles the drive has computed 2 ms samples; the simulation records every
        // sample but the multiples of 10.
        const std::int64_t sample = 2 * ms - 1;
        if (sample % 10 == 0) {
            continue;
        }
        const auto& s = recorded.samples[static_cast<std::size_t>(sample - 1 - sample / 10)];
        const DriveStatus d = bus.drive().status();
        worstPosition =
            std::max(worstPosition, std::fabs(d.position * scale.incrementsPerUnit - s.position));
        worstSpeed =
            std::max(worstSpeed, std::fabs(d.speed / 2000 * scale.incrementsPerUnit - s.speed));
        worstCurrent = std::max(worstCurrent, std::fabs(d.current - s.current));
    }
    // Each measured speed carries up to one increment per sample of noise, so the two differ by
    // up to two; the speed controller (16000 * 4 / 32767 = 1.95 current units per 1/16
    // increment per sample) turns that into 2 * 16 * 1.95 * 33000 / 32768 = 63 mA. The loops'
    // integrators carry the different noise into the position by a few increments.
    EXPECT_LT(worstPosition, 8) << "increments";
    EXPECT_LT(worstSpeed, 2.0 + 0.5) << "increments per sample";
    EXPECT_LT(worstCurrent, 63 + 10) << "mA";
    EXPECT_NEAR(bus.drive().status().position, 2000, 10);
}

// A speed block asking 10000 units/s of motor 563 with a current limit of 4000 mA: the
// speed-proportional friction needs that current at about 5600 units/s, so the speed controller
// holds the current at its limit from there on. The output stage's protection trips when the
// current has stood at the limit above I2t_limit (100 %) of the rated current (3000 mA) for
// FET_prot_time (100 ms): fault 16. The simulation of the same block shows the same limit held.
TEST(ModelAxis, AnOverloadBlockTripsTheProtectionAsTheSimulationShowsItsLimit) {
    TempFolder folder;
    DriveHarness bus(folder.storePath());
    const TraversingBlock overload{0, 20000, 0x20, 10000, 50000, 50000, 4000};
    bus.writeBlock(5, overload);
    bus.enable();
    bus.selectBlock(5);
    bus.toggleStart();
    int limitReached = -1;
    int faulted = -1;
    for (int ms = 1; ms < 3000 && faulted < 0; ++ms) {
        const auto a = bus.cycle();
        // The warning bit of the status word: the current stands at its limit.
        if (limitReached < 0 && (a.zsw() & Warning) != 0) {
            limitReached = ms;
        }
        if ((a.zsw() & Fault) != 0) {
            faulted = ms;
        }
    }
    ASSERT_GT(limitReached, 0);
    ASSERT_GT(faulted, 0);
    // The answer of a cycle shows the state before its millisecond ran.
    EXPECT_NEAR(faulted - 1 - limitReached, 100, 2) << "ms at the limit";
    EXPECT_EQ(bus.drive().status().activeFaults, fault::OverCurrent);
    EXPECT_EQ(bus.readElement(947, bus.read(952).pwe2()).pwe2(), fault::OverCurrent);

    ParameterValues values;
    TMotSim sim = factoryModel(values);
    sim.SetSimulationTime(2);
    EverySample recorded;
    ASSERT_EQ(
        sim.Simulate({modelBlock(overload, MotionScale::from(values), {20000, 100000000, 6000})},
                     recorded)
            .english,
        "");
    // Recorded samples are 0.5 ms apart but for every tenth: index i is about sample i * 10 / 9.
    const auto held = std::find_if(recorded.samples.begin(), recorded.samples.end(),
                                   [](const auto& x) { return x.currentReference == 4000; });
    ASSERT_NE(held, recorded.samples.end());
    const double simulatedMs = static_cast<double>(held - recorded.samples.begin()) * 10 / 9 / 2;
    EXPECT_NEAR(simulatedMs, limitReached - 1, 2) << "the limit is reached at the same time";
    EXPECT_TRUE(std::all_of(held, recorded.samples.end(),
                            [](const auto& x) { return x.currentReference == 4000; }))
        << "and held as long as the block runs";
    EXPECT_GT(recorded.samples.back().current, 3000) << "above the rated current";
}

} // namespace
} // namespace vdrive::test
