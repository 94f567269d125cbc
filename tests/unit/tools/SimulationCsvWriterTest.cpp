#include "SimulationCsvWriter.h"

#include "SimulationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<RefTab_st> ThereAndBackAgain() {
    return {PositionBlock(32768, 1280, 1000), PositionBlock(0, 640, 1000),
            RefTab_st{0, -32767, 0, 0, 0, 0, 0}};
}

// A run of 30 s written as it goes gives the bytes of the same run kept whole and written
// afterwards, in pieces that reach the sink while the model still runs, none much larger than
// the writer's piece of 1 MiB: what the writer holds does not grow with the simulated time.
TEST(SimulationCsvWriter, StreamsARunInPiecesWhileItRuns) {
    constexpr std::int64_t kSeconds = 30;
    std::int64_t samplesDone = 0;
    struct Piece {
        std::size_t size;
        std::int64_t samplesDone;
    };
    std::vector<Piece> pieces;
    std::string streamed;
    SimulationCsvWriter writer([&](std::string_view piece) {
        pieces.push_back({piece.size(), samplesDone});
        streamed += piece;
        return true;
    });
    TMotSim sim = MakeFactoryModel();
    sim.SetSimulationTime(kSeconds);
    sim.SetProgress([&](std::int64_t done, std::int64_t) { samplesDone = done; });
    ASSERT_TRUE(sim.Simulate(ThereAndBackAgain(), writer).empty());
    ASSERT_TRUE(writer.Finish());

    ASSERT_GT(pieces.size(), 5u);
    EXPECT_LT(pieces.front().samplesDone, sim.SampleCount() / 2);
    for (const Piece& piece : pieces) {
        EXPECT_LT(piece.size, (1u << 20) + 300) << "one piece and one row at most";
    }

    TMotSim again = MakeFactoryModel();
    again.SetSimulationTime(kSeconds);
    SimulationTrace trace;
    ASSERT_TRUE(again.Simulate(ThereAndBackAgain(), trace).empty());
    std::string whole;
    ASSERT_TRUE(SimulationCsvWriter::Write(trace, [&](std::string_view piece) {
        whole += piece;
        return true;
    }));
    EXPECT_EQ(streamed, whole);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 1 + 1800 * kSeconds);
}

// A sink that cannot take a piece ends the run: the model computes no further samples.
TEST(SimulationCsvWriter, ASinkThatFailsEndsTheRun) {
    int calls = 0;
    SimulationCsvWriter writer([&](std::string_view) {
        ++calls;
        return false;
    });
    std::int64_t lastRecorded = 0;
    struct Counting : SimulationRecorder {
        SimulationCsvWriter& writer;
        std::int64_t& last;
        Counting(SimulationCsvWriter& w, std::int64_t& l) : writer(w), last(l) {}
        void Begin(std::size_t samples) override { writer.Begin(samples); }
        bool Record(std::int64_t sample, double seconds, const SimulationValues& values) override {
            last = sample;
            return writer.Record(sample, seconds, values);
        }
    } counting(writer, lastRecorded);
    TMotSim sim = MakeFactoryModel();
    sim.SetSimulationTime(1000);
    EXPECT_TRUE(sim.Simulate(ThereAndBackAgain(), counting).empty());
    EXPECT_TRUE(writer.Failed());
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(calls, 1);
    EXPECT_LT(lastRecorded, 20000) << "the run went on after the first piece failed";
}

} // namespace
