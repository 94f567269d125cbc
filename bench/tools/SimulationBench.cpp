// The drive model alone: how many times faster than real time a run computes, with every
// recorded point stored, and how much memory the recorded series of a run take. Times are CPU
// times: the model runs on one thread, and on a shared machine the wall time also counts the
// other programs.
#include "MotorPresets.h"
#include "TMotSim.h"

#include <benchmark/benchmark.h>

namespace {

TMotSim FactoryModel(int seconds) {
    TMotSim sim;
    sim.SetControllerValues({4,     16384, 1000,  20000, 0,    2000, 0,    0,  0,   16000, 2,
                             500,   0,     16384, 16384, 0,    0,    8000, 0,  0,   0,     16384,
                             16384, 0,     0,     0,     1000, 500,  0,    80, 100, 100,   100});
    sim.SetMotorData(*MotorPreset("563"));
    sim.SetPositionFactor(16384);
    sim.SetSpeedFactor(8);
    sim.SetSimulationTime(seconds);
    return sim;
}

// Two revolutions forward and back again, endlessly, so the controllers work all the time.
std::vector<RefTab_st> BackAndForth() {
    RefTab_st forward{32768, 400, 1, 1280, 819, 819, 4965};
    RefTab_st back{0, 400, 1, 1280, 819, 819, 4965};
    RefTab_st loop{0, -32767, 0, 0, 0, 0, 0};
    return {forward, back, loop};
}

std::size_t SeriesBytes(const SimulationTrace& trace) {
    std::size_t bytes = trace.time.capacity() * sizeof(double);
    for (const auto& series : trace.values) {
        bytes += series.capacity() * sizeof(double);
    }
    return bytes;
}

void BM_Simulate(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    TMotSim sim = FactoryModel(seconds);
    sim.Noise().Seed(1);
    // The window keeps its trace from run to run, so a run reuses the memory of the last one.
    SimulationTrace trace;
    for (auto _ : state) {
        sim.Simulate(BackAndForth(), trace);
        benchmark::DoNotOptimize(trace.values[1].data());
    }
    state.counters["times_real_time"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points_per_series"] = static_cast<double>(trace.time.size());
    state.counters["series_MiB"] = SeriesBytes(trace) / 1048576.0;
}
BENCHMARK(BM_Simulate)->Arg(4)->Arg(100)->Unit(benchmark::kMillisecond);

// A first run into a fresh trace: the series' memory is taken from the system on the way.
void BM_SimulateFreshTrace(benchmark::State& state) {
    TMotSim sim = FactoryModel(100);
    for (auto _ : state) {
        SimulationTrace trace;
        sim.Simulate(BackAndForth(), trace);
        benchmark::DoNotOptimize(trace.values[1].data());
    }
    state.counters["times_real_time"] = benchmark::Counter(
        100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateFreshTrace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
