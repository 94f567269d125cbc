// What the virtual drive's axis costs: the drive jogs with its motor and controller model, one
// advance of 0.5 ms drive time per iteration (one model sample: ten plant steps), and the figure
// printed is the share of one core the model takes when it runs in step with the wall clock.

#include "VirtualDrive.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace {

void exchange(vdrive::VirtualDrive& drive, std::uint16_t controlWord) {
    std::array<std::uint8_t, 20> out{};
    std::array<std::uint8_t, 20> in{};
    out[8] = static_cast<std::uint8_t>(controlWord >> 8);
    out[9] = static_cast<std::uint8_t>(controlWord & 0xFF);
    drive.exchange(out, in);
}

void ModelSample(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "trelvik-vdrive-model-bench";
    std::filesystem::create_directories(folder);
    vdrive::DriveConfig config;
    config.storePath = folder / "drive.store";
    {
        vdrive::VirtualDrive drive(config);
        const std::array<std::uint8_t, 2> ppo2{0xF3, 0xF5};
        drive.acceptConfiguration(ppo2);
        exchange(drive, 0x0000);
        exchange(drive, 0x443F);
        // Jogging forward with block 2: the axis moves, so every sample runs the whole model.
        exchange(drive, 0x443F | 0x0100);
        for (auto _ : state) {
            drive.advance(std::chrono::microseconds(500));
        }
        benchmark::DoNotOptimize(drive.status().position);
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations());
    // 2000 samples per second of drive time: 100 x the computing time over the drive time is
    // the share of a core in percent at the wall clock's pace.
    state.counters["core_percent_in_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 2000.0 / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(ModelSample)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
