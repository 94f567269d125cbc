/*
 * Tests fixed_point::SaturateFixed and the TMotSim motor and controller model, built by the
 * fixture's MakeFactoryModel. Whole runs set a simulation time, then call Simulate with a block
 * list and a trace. An empty English message means the run was accepted. Single steps are tested
 * by calling PrepareRun first and then PositionController, DcLinkStep or PowerLimitStep, and
 * reading State, Limits or the gains. Digest pins every recorded value of fixed runs bit for bit,
 * and a last test checks that runs whose values stop being finite are cut off with a message.
 */
#include "FixedPoint.h"
#include "TMotSim.h"

#include "SimulationFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>

namespace {

using fixed_point::SaturateFixed;

TEST(SaturateFixed, ClampsToTheHeadroomAndTruncatesInside) {
    struct Case {
        std::int32_t L;
        double x;
        std::int32_t expected;
    };
    const double bound = 2147483647.0 - 31767.0 * 65536; // limit 1000 in 16-bit units
    // With L = 31767 the bound is 2147483647 - 31767 * 65536 = 65601535. Anything beyond it, in
    // either sign, clamps to ±65601535. With L = 0 the bound is ±2147483647, so -2147483648 also
    // lands on -2147483647. Values inside the bound truncate toward zero, so 1.9 gives 1 and -1.9
    // gives -1.
    const Case cases[] = {
        {31767, bound, 65601535},
        {31767, bound + 1, 65601535},
        {31767, 1e15, 65601535},
        {31767, -bound, -65601535},
        {31767, -bound - 1, -65601535},
        {31767, -1e15, -65601535},
        {0, 2147483648.0, 2147483647},
        {0, -2147483648.0, -2147483647},
        {0, 1.9, 1},
        {0, -1.9, -1},
        {1000, 0.0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturateFixed(c.L, c.x), c.expected) << c.L << " " << c.x;
    }
    // 65601535 = 1000 * 65536 + 65535, so integer division by 65536 gives exactly the limit of
    // 1000.
    EXPECT_EQ(SaturateFixed(31767, 1e15) / 65536, 1000);
    EXPECT_EQ(SaturateFixed(31767, -1e15) / 65536, -1000);
}

TEST(MotSim, RecordsEverySampleButTheMultiplesOfTen) {
    TMotSim sim = MakeFactoryModel();
    SimulationTrace trace;

    // A time of 0 runs one sample, sample 0. It is a multiple of ten, so nothing is recorded even
    // though the generator made its pass.
    sim.SetSimulationTime(0);
    EXPECT_EQ(sim.Simulate({SpeedBlock(100, 100)}, trace).english, "");
    EXPECT_EQ(sim.SampleCount(), 1);
    EXPECT_TRUE(trace.time.empty());
    EXPECT_EQ(sim.Generator().PassCounter(), 1); // the one sample did run

    sim.SetSimulationTime(1);
    EXPECT_EQ(sim.Simulate({SpeedBlock(100, 100)}, trace).english, "");
    std::set<std::int64_t> expected;
    // A time of 1 runs samples 0 to 2000, which is 2001 samples. Taking out the 201 multiples of
    // ten (0, 10, ..., 2000) leaves 1800.
    for (std::int64_t sample = 0; sample <= 2000; ++sample) {
        if (sample % 10 != 0) {
            expected.insert(sample);
        }
    }
    std::set<std::int64_t> recorded;
    for (const double t : trace.time) {
        recorded.insert(SimulationTrace::SampleOf(t));
    }
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(trace.time.size(), 1800u);
    // Every value series is recorded at the same samples as the time series.
    for (const auto& series : trace.values) {
        EXPECT_EQ(series.size(), 1800u);
    }
}

TEST(MotSim, RefusesInputsThatWouldDivideByZero) {
    struct Case {
        const char* expectedWord;
        void (*spoil)(TMotSim&);
    };
    // Each case zeroes one input that the model divides by, or sets a start block outside the 20
    // table entries.
    const Case cases[] = {
        {"inertia",
         [](TMotSim& s) {
             MotorData m = s.GetMotorData();
             m.JM = m.JL = 0;
             s.SetMotorData(m);
         }},
        {"kn",
         [](TMotSim& s) {
             MotorData m = s.GetMotorData();
             m.kn = 0;
             s.SetMotorData(m);
         }},
        {"kiq",
         [](TMotSim& s) {
             MotorData m = s.GetMotorData();
             m.kiq = 0;
             s.SetMotorData(m);
         }},
        {"Li",
         [](TMotSim& s) {
             MotorData m = s.GetMotorData();
             m.Li = 0;
             s.SetMotorData(m);
         }},
        {"Cext",
         [](TMotSim& s) {
             MotorData m = s.GetMotorData();
             m.Cext = 0;
             s.SetMotorData(m);
         }},
        {"Vs",
         [](TMotSim& s) {
             MotorData m = s.GetMotorData();
             m.Vs = 0;
             s.SetMotorData(m);
         }},
        {"position factor", [](TMotSim& s) { s.SetPositionFactor(0); }},
        {"speed factor", [](TMotSim& s) { s.SetSpeedFactor(0); }},
        {"start block", [](TMotSim& s) { s.SetStartBlock(20); }},
    };
    for (const Case& c : cases) {
        TMotSim sim = MakeFactoryModel();
        sim.SetSimulationTime(1);
        c.spoil(sim);
        SimulationTrace trace;
        // The trace starts non-empty, so the emptiness check below shows that a refused run clears
        // the trace.
        trace.time.push_back(1);
        const std::string refusal = sim.Simulate({SpeedBlock(100, 100)}, trace).english;
        EXPECT_NE(refusal.find(c.expectedWord), std::string::npos) << refusal;
        EXPECT_TRUE(trace.time.empty()) << c.expectedWord;
        // A pass counter of 0 means no sample ran, so the refusal came before any stepping.
        EXPECT_EQ(sim.Generator().PassCounter(), 0) << "ran despite " << c.expectedWord;
    }
    TMotSim sim = MakeFactoryModel();
    // Block 19 is the last valid entry and is accepted; block 20 is refused above.
    sim.SetStartBlock(19);
    EXPECT_EQ(sim.CheckInputs().english, "");
}

TEST(MotSim, HalvedPositionErrorWrapsToSixteenBits) {
    TMotSim sim = MakeFactoryModel();
    sim.PrepareRun({});
    // The error is halved with truncation toward zero and then wrapped to 16 bits. For example,
    // 65538 halves to 32769, which wraps to -32767, and 131074 halves to 65537, which wraps to 1.
    // Both 65536 and -65536 give -32767 rather than -32768.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {65538, -32767},  {65536, -32767}, {65534, 32767}, {-65538, 32767},
        {-65536, -32767}, {7, 3},          {-7, -3},       {131074, 1},
    };
    for (const auto& [error, halved] : cases) {
        sim.PositionController(error);
        EXPECT_EQ(sim.State().previousError, halved) << error;
    }
}

TEST(MotSim, PositionDerivativeFiltersWithTheUnfilteredTerm) {
    TMotSim sim = MakeFactoryModel();
    auto c = sim.GetControllerValues();
    c[kKpPos] = 0;
    c[kKdPos] = 32767; // KdPos 1
    c[kKdfPos] = 16384;
    c[kSatOutPos] = 0;
    sim.SetControllerValues(c);
    sim.PrepareRun({});
    // Halved errors 100, 150, 150: unfiltered terms 100, 50, 0.
    sim.PositionController(200);
    // After PrepareRun the previous error is 0, so the first unfiltered term is 100 - 0.
    EXPECT_EQ(sim.State().derivativeMemory, 100);
    // The halved error 150 minus the previous 100 gives 50.
    sim.PositionController(300);
    EXPECT_EQ(sim.State().derivativeMemory, 50);
    // D = 50 * 16384 / 32767 + 0; the output is twice D.
    EXPECT_EQ(sim.PositionController(300), 50);
}

TEST(MotSim, HighDcLinkVoltageLowersThePositionGainToAQuarter) {
    TMotSim sim = MakeFactoryModel();
    auto c = sim.GetControllerValues();
    // At 32767 the shift of 4 makes the base gain 16, which the assertion below confirms.
    c[kKpPos] = 32767;
    c[kShPPos] = 4; // KpPos 16, a quarter is 4
    c[kFetProtPT] = 100;
    c[kSatOutSpd] = 0;
    sim.SetControllerValues(c);
    sim.PrepareRun({PositionBlock(0, 100, 100)});
    // Feeding back a large current lifts the DC link far above 28 V.
    sim.DcLinkStep(1e6, -30000);
    ASSERT_FALSE(sim.LowVoltage());
    ASSERT_DOUBLE_EQ(sim.KpPosBase(), 16);

    sim.State().speedInteger = -1000;
    // With |speed| 1000 and high voltage, each step lowers the gain by 3, from 16 to 13, 10, 7 and
    // 4. It then stays at the quarter, 4, and goes no lower.
    for (const double kp : {13.0, 10.0, 7.0, 4.0, 4.0}) {
        sim.PowerLimitStep();
        EXPECT_DOUBLE_EQ(sim.KpPos(), kp);
    }
    // Current limit in proportion to FET_prot_PT / |speed|: 32767 - 0.1 * 32767.
    EXPECT_EQ(sim.Limits().headroom, 29490);

    // With |speed| 50 the ratio is 100 / 50 = 2, so the current headroom drops all the way to 0.
    sim.State().speedInteger = 50;
    sim.PowerLimitStep();
    EXPECT_EQ(sim.Limits().headroom, 0);
    EXPECT_DOUBLE_EQ(sim.KpPos(), 4) << "the gain returns only at low voltage";

    // Inputs of zero bring the DC link down to low voltage. The base gain then comes back only
    // once the measured position is near the block's target.
    sim.DcLinkStep(0, 0);
    ASSERT_TRUE(sim.LowVoltage());
    sim.State().measuredPosition = 20; // more than 16 increments from the block
    sim.PowerLimitStep();
    EXPECT_DOUBLE_EQ(sim.KpPos(), 4);
    sim.State().measuredPosition = 15;
    sim.PowerLimitStep();
    EXPECT_DOUBLE_EQ(sim.KpPos(), 16);
}

TEST(MotSim, DcLinkChargesOnlyWhenCurrentAndVoltageDisagree) {
    TMotSim sim = MakeFactoryModel();
    sim.PrepareRun({});
    // A current that opposes the voltage's sign charges the capacitor above 24, and the DC-link
    // voltage then rises above Vc.
    for (int step = 0; step < 1000; ++step) {
        sim.DcLinkStep(8000, -8000);
    }
    EXPECT_GT(sim.State().Vc, 24.0);
    EXPECT_GT(sim.DcLinkVoltage(), sim.State().Vc);

    sim.PrepareRun({});
    for (int step = 0; step < 1000; ++step) {
        // A current with the same sign leaves Vc at exactly 24 on every step, while the DC-link
        // voltage sinks below it.
        sim.DcLinkStep(-8000, -8000);
        ASSERT_EQ(sim.State().Vc, 24.0);
    }
    EXPECT_LT(sim.DcLinkVoltage(), 24.0);
}

TEST(MotSim, SeededNoiseRepeatsAndNoNoiseMeasuresTheTruePosition) {
    auto run = [](bool noise, std::uint64_t seed) {
        TMotSim sim = MakeFactoryModel();
        sim.Noise().SetEnabled(noise);
        sim.Noise().Seed(seed);
        sim.SetSimulationTime(1);
        SimulationTrace trace;
        sim.Simulate({PositionBlock(16384, 640, 100)}, trace);
        return trace;
    };
    // The same seed must give identical series, and a different seed must give different ones.
    const SimulationTrace a = run(true, 7);
    EXPECT_EQ(run(true, 7).values, a.values);
    EXPECT_NE(run(true, 8).values, a.values);

    // At standstill before the first move the noise is all the measured position holds.
    TMotSim still = MakeFactoryModel();
    still.SetSimulationTime(0);
    SimulationTrace trace;
    still.SetStartPosition(1000);
    still.Noise().SetEnabled(true);
    still.Noise().Seed(1);
    // The 'still' model is simulated twice, and each run restarts from the start position of 1000.
    // That is why the second run, without noise, measures exactly 1000.
    still.Simulate({SpeedBlock(0, 100)}, trace);
    const double noisy = still.State().measuredPosition;
    EXPECT_NE(noisy, 1000.0);
    EXPECT_LE(std::fabs(noisy - 1000), 0.5);
    still.Noise().SetEnabled(false);
    still.Simulate({SpeedBlock(0, 100)}, trace);
    EXPECT_EQ(still.State().measuredPosition, 1000.0);
}

TEST(MotSim, Motor563FollowsAPositionProfileWithinItsCurrentLimit) {
    TMotSim sim = MakeFactoryModel();
    sim.Noise().SetEnabled(true);
    sim.SetSimulationTime(3);
    SimulationTrace trace;
    // Two units forward at 10 units/s, then back to 0 at 5 units/s and halt.
    ASSERT_EQ(
        sim.Simulate({PositionBlock(32768, 1280, 1000), PositionBlock(0, 640, 1000, 0x21)}, trace)
            .english,
        "");
    // Series 0 is the generator's setpoint and series 1 the measured position, in position units.
    // Further down, series 9 is the current reference and series 7 the DC-link voltage.
    const auto& generator = trace.values[0];
    const auto& measured = trace.values[1];
    EXPECT_NEAR(*std::max_element(generator.begin(), generator.end()), 2.0, 1e-4);
    EXPECT_NEAR(generator.back(), 0.0, 1e-4);
    double worst = 0;
    for (std::size_t i = 0; i < measured.size(); ++i) {
        worst = std::max(worst, std::fabs(measured[i] - generator[i]));
    }
    EXPECT_LT(worst, 0.5) << "the position follows the generator";
    EXPECT_NEAR(measured.back(), 0.0, 0.01);

    // 4965 internal units are 5000 mA.
    for (const double reference : trace.values[9]) {
        // The limit of 5001 allows for rounding above the 5000 mA to which 4965 internal units
        // convert.
        ASSERT_LE(std::fabs(reference), 5001);
    }
    for (const double voltage : trace.values[7]) {
        ASSERT_GT(voltage, 20);
        ASSERT_LT(voltage, 30);
    }
}

// FNV-1a over the bit patterns of every recorded time and value, series after series.
std::uint64_t Digest(const SimulationTrace& trace) {
    // The hash runs in a fixed order: the time series first, then each value series in order.
    // Moving or reordering a series therefore changes the digest too.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto add = [&hash](const std::vector<double>& series) {
        for (const double value : series) {
            // Bytes are taken lowest first by shifting, so the digest does not depend on the
            // host's byte order.
            const auto bits = std::bit_cast<std::uint64_t>(value);
            for (int byte = 0; byte < 8; ++byte) {
                hash = (hash ^ ((bits >> (8 * byte)) & 0xFF)) * 0x100000001B3ull;
            }
        }
    };
    add(trace.time);
    for (const auto& series : trace.values) {
        add(series);
    }
    return hash;
}

// Every recorded value of a few fixed runs, bit for bit: a change to the order or the width of
// the model's arithmetic shows here even where the charts would look the same.
TEST(MotSim, RecordedSeriesKeepTheirExactValues) {
    // Speed block braked into a position block, a relative block dwelling from its start, a
    // block timed by its travel time, a loop of two passes and a halt.
    const std::vector<RefTab_st> blocks = {
        SpeedBlock(300, 400, 0, 200),          PositionBlock(20000, 900, 300),
        PositionBlock(-12000, 700, 500, 0x12), PositionBlock(4000, 0, 400),
        RefTab_st{0, -2, 0, 0, 0, 0, 0},       PositionBlock(0, 1200, 200, 0x21),
    };
    // A small capacitor on a supply just below 28 V: braking lifts the DC link above 28 V, so
    // the output-stage protection takes part.
    MotorData highVoltage = *MotorPreset("863");
    // A small capacitor, a supply of 27.8 V and a non-zero ML make braking push the DC link above
    // 28 V, as the final check in the loop demands.
    highVoltage.Cext = 0.0005;
    highVoltage.Vs = 27.8f;
    highVoltage.ML = -0.03;

    struct Case {
        const char* name;
        MotorData motor;
        bool noise;
        std::uint64_t seed;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {"563 seeded", *MotorPreset("563"), true, 7, 0xEFAA39334175A7E9ull},
        {"563 without noise", *MotorPreset("563"), false, 0, 0xF2F062D240FB5CADull},
        {"863 high voltage, seeded", highVoltage, true, 3, 0x71C2AC1B65ABF10Cull},
    };
    for (const Case& c : cases) {
        TMotSim sim = MakeFactoryModel();
        sim.SetMotorData(c.motor);
        sim.Noise().SetEnabled(c.noise);
        sim.Noise().Seed(c.seed);
        sim.SetSimulationTime(4);
        SimulationTrace trace;
        ASSERT_EQ(sim.Simulate(blocks, trace).english, "") << c.name;
        // At 2000 samples per second, 4 s gives samples 0 to 8000. Taking out the 801 multiples of
        // ten from these 8001 samples leaves 7200.
        ASSERT_EQ(trace.time.size(), 7200u) << c.name;
        EXPECT_TRUE(sim.Generator().Halted()) << c.name;
        EXPECT_EQ(Digest(trace), c.digest) << c.name << std::hex << " 0x" << Digest(trace);
        const auto& voltage = trace.values[7];
        // Only the high-voltage case may take the DC link above 28 V; both 563 runs must stay at
        // or below it.
        EXPECT_EQ(*std::max_element(voltage.begin(), voltage.end()) > 28.0,
                  c.motor.Vs == highVoltage.Vs)
            << c.name;
    }
}

} // namespace

TEST(MotSim, StopsARunWhoseValuesStopBeingFinite) {
    struct Case {
        const char* name;
        void (*spoil)(MotorData&);
        std::uint64_t seed; // 0: without noise
        std::int32_t seconds;
        const char* stoppedAt;
        std::int64_t recorded; // samples before the stop, without the multiples of 10
    };
    // The stop time runs at 2000 samples per second, and the stopping sample itself is not
    // recorded. For example, 0.0240 s is sample 48: samples 0 to 47 are 48 samples, and 5 of them
    // are multiples of ten, leaving 43. Likewise, 1.7875 s is sample 3575, and 3575 - 358 = 3217.
    const Case cases[] = {
        {"a tiny inertia", [](MotorData& m) { m.JM = 1e-300; }, 0, 1, "0.0240", 43},
        {"a negative inertia", [](MotorData& m) { m.JM = -0.00002; }, 0, 3, "1.7875", 3217},
        {"a huge Ra", [](MotorData& m) { m.Ra = 1e30f; }, 3, 4, "0.0010", 1},
    };
    for (const Case& c : cases) {
        TMotSim sim = MakeFactoryModel();
        MotorData motor = sim.GetMotorData();
        c.spoil(motor);
        sim.SetMotorData(motor);
        sim.Noise().SetEnabled(c.seed != 0);
        sim.Noise().Seed(c.seed);
        sim.SetSimulationTime(c.seconds);
        SimulationTrace trace;
        const SimulationMessage stop = sim.Simulate(
            {PositionBlock(32768, 1280, 1000), PositionBlock(0, 640, 1000, 0x21)}, trace);
        // The stop time is printed with four decimals, in both the English and the German message.
        EXPECT_EQ(stop.english, std::string("The run stopped at ") + c.stoppedAt +
                                    " s: the model's values are no longer finite numbers. Check "
                                    "the motor data.")
            << c.name;
        EXPECT_EQ(stop.german, std::string("Die Simulation wurde bei ") + c.stoppedAt +
                                   " s abgebrochen: Die Werte des Modells sind keine endlichen "
                                   "Zahlen mehr. Bitte die Motordaten prüfen.")
            << c.name;
        EXPECT_EQ(static_cast<std::int64_t>(trace.time.size()), c.recorded) << c.name;
        for (const auto& series : trace.values) {
            ASSERT_EQ(static_cast<std::int64_t>(series.size()), c.recorded) << c.name;
            // No value that is not finite may reach the trace, not even the one from the sample
            // that stopped the run.
            for (const double value : series) {
                ASSERT_TRUE(std::isfinite(value)) << c.name;
            }
        }
    }
}
