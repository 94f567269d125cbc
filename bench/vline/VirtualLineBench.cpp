// Speed of the virtual line: exchanges per second in fast mode, and in real-time mode the cycle
// the line actually runs against the cycle computed from the bus parameters.
#include "PlainSlaveDevice.h"
#include "VirtualLine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace vline;
using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t kDrive = 3;

// The bus parameter set the program's ifak adapter loads, from Bus_Para_Len on.
std::vector<std::uint8_t> programBusParameters(std::uint8_t baudRateCode,
                                               std::uint16_t minSlaveInterval) {
    BusParameters p;
    p.masterAddress = 1;
    p.baudRateCode = baudRateCode;
    p.slotTime = 0x0FFF;
    p.minStationDelay = 22;
    p.maxStationDelay = 60;
    p.quietTime = 0;
    p.setupTime = 55;
    p.targetRotationTime = 1000;
    p.gapUpdateFactor = 1;
    p.highestStationAddress = 126;
    p.maxRetryLimit = 1;
    p.minSlaveInterval = minSlaveInterval;
    p.pollTimeout = 0xFFFF;
    p.dataControlTime = 300;
    const std::string name = "ifak system demo master";
    p.masterUserData.assign(32, 0);
    std::copy(name.begin(), name.end(), p.masterUserData.begin());
    return p.toBytes();
}

// A PPO2 slave: identifiers F3 F5, 20 bytes each way.
std::vector<std::uint8_t> ppo2SlaveParameters() {
    SlaveParameters s;
    s.parameters = {0x00, 0x00, 0x00, 0x0B, 0x07, 0x93, 0x00};
    s.configuration = {0xF3, 0xF5};
    s.addressTable = {0x00, 20, 0x00, 0x00};
    return s.toBytes();
}

void startSlave(VirtualLine& line, std::uint8_t baudRateCode, std::uint16_t minSlaveInterval) {
    line.attach(kDrive, std::make_shared<PlainSlaveDevice>(0x0793));
    line.loadBusParameters(programBusParameters(baudRateCode, minSlaveInterval));
    line.setMode(MasterMode::Stop);
    line.loadSlaveParameters(kDrive, ppo2SlaveParameters());
    line.setMode(MasterMode::Clear);
    line.setMode(MasterMode::Operate);
}

void BM_FastModeExchange(benchmark::State& state) {
    VirtualLine line(TimingMode::Fast);
    startSlave(line, 9, 500);
    line.runCycles(1);
    std::vector<std::uint8_t> outputs(20, 0x11);
    std::vector<std::uint8_t> inputs(20);
    for (auto _ : state) {
        line.writeOutputs(kDrive, outputs);
        benchmark::DoNotOptimize(line.readInputs(kDrive, inputs));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["exchanges_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FastModeExchange);

// Arguments: baud-rate code, Min_Slave_Interval (100 us units), cycles to measure.
void BM_RealTimeCycle(benchmark::State& state) {
    const auto baudRateCode = static_cast<std::uint8_t>(state.range(0));
    const auto minSlaveInterval = static_cast<std::uint16_t>(state.range(1));
    const auto cyclesToMeasure = static_cast<std::uint64_t>(state.range(2));
    VirtualLine line(TimingMode::RealTime);
    startSlave(line, baudRateCode, minSlaveInterval);
    std::vector<std::uint8_t> inputs(20);
    while (!line.readFreshInputs(kDrive, inputs, 1s).dataExchange) {
    }

    double measured = 0;
    double cpuShare = 0;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        const std::uint64_t first = line.cycleCount();
        while (line.cycleCount() - first < cyclesToMeasure) {
            line.readFreshInputs(kDrive, inputs, 1s);
        }
        const std::uint64_t cycles = line.cycleCount() - first;
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        measured = wall.count() / static_cast<double>(cycles);
        cpuShare = cpu / wall.count();
        state.SetIterationTime(wall.count());
    }
    const CycleTiming computed = line.cycleTiming();
    state.counters["measured_cycle_us"] = measured * 1e6;
    state.counters["computed_cycle_us"] =
        std::chrono::duration<double, std::micro>(computed.cycleTime).count();
    state.counters["frame_time_us"] =
        std::chrono::duration<double, std::micro>(computed.frameTime).count();
    state.counters["frame_bits"] = static_cast<double>(computed.frameBits);
    state.counters["cpu_share"] = cpuShare;
}
// The program's bus parameters (Min_Slave_Interval 500: 50 ms) at 1.5 and 12 MBaud, and the same
// with Min_Slave_Interval 1, where the telegrams themselves set the cycle.
BENCHMARK(BM_RealTimeCycle)
    ->ArgNames({"baud_code", "min_slave_interval", "cycles"})
    ->Args({6, 500, 20})
    ->Args({9, 500, 20})
    ->Args({6, 1, 1000})
    ->Args({9, 1, 5000})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
