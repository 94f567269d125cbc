#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kSimulationSeriesCount = 11;
using SimulationValues = std::array<double, kSimulationSeriesCount>;

// Takes the recorded samples of a run as the model computes them, in order, so a caller may keep
// them all (the window's charts) or pass each on at once (a file of any length).
class SimulationRecorder {
public:
    virtual ~SimulationRecorder() = default;
    // Before the first sample: the run starts and will record this many samples.
    virtual void Begin(std::size_t samples) = 0;
    // One recorded sample; false ends the run here (the recorder cannot take more).
    virtual bool Record(std::int64_t sample, double seconds, const SimulationValues& values) = 0;
};
