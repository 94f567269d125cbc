// Cost of the parameter transaction itself per attempt (receive, match, send), against bus
// primitives that answer at once, so the figure shows the program's own overhead.
#include "BusPrimitives.h"
#include "ParameterTransaction.h"

#include <benchmark/benchmark.h>

namespace {

// Never answers the request, so every transaction runs all its attempts.
class SilentBus : public BusPrimitives {
public:
    int SendOutput(std::span<const std::uint8_t> block) override {
        benchmark::DoNotOptimize(block.data());
        return 0;
    }
    int ReceiveInput(PPO2& answer) override {
        answer.PKE = 0x1FFF;
        return 0;
    }
    int LastResult() const override { return 0; }
    bool CardStoppedAnswering() const override { return false; }
};

// Answers in the first attempt.
class InstantBus : public SilentBus {
public:
    int ReceiveInput(PPO2& answer) override {
        answer.PKE = 0x1028;
        return 0;
    }
};

// Runs reads of parameter 40 over the bus; returns how many attempts one read allows.
int RunReads(benchmark::State& state, BusPrimitives& bus) {
    TransactionLinks links;
    TransactionSettings settings;
    settings.timing = {100, 0};
    PPO2 request;
    PPO2 lastReceived;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ParameterTransaction(bus, links, settings).read(request, 40, true, lastReceived));
    }
    return settings.timing.attemptLimit + 1;
}

void AttemptsOfAnUnansweredRead(benchmark::State& state) {
    SilentBus bus;
    const int attempts = RunReads(state, bus);
    state.counters["attempts/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * attempts, benchmark::Counter::kIsRate);
}
BENCHMARK(AttemptsOfAnUnansweredRead);

void AnsweredRead(benchmark::State& state) {
    InstantBus bus;
    RunReads(state, bus);
    state.counters["transactions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(AnsweredRead);

} // namespace

BENCHMARK_MAIN();
