#pragma once

#include "SimulationRecorder.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// The six charts of a run, in the order the window shows them.
enum class SimulationChart {
    Position,
    Speed,
    Acceleration,
    DcLinkVoltage,
    Current,
    VoltageReference
};
inline constexpr int kSimulationChartCount = 6;

// Colours as RGB values (0xRRGGBB).
inline constexpr std::uint32_t kTraceRed = 0xFF0000;
inline constexpr std::uint32_t kTraceBlue = 0x0000FF;
inline constexpr std::uint32_t kTraceGreen = 0x008000;

struct SimulationSeries {
    SimulationChart chart;
    int indexInChart;
    std::uint32_t colour;
    std::string_view name; // column name in exported tables
};

// The eleven recorded series: red the generator's preset, blue the controller's actual value,
// green the controller's set-point.
inline constexpr std::array<SimulationSeries, 11> kSimulationSeries{{
    {SimulationChart::Position, 0, kTraceRed, "position_generator"},
    {SimulationChart::Position, 1, kTraceBlue, "position_measured"},
    {SimulationChart::Speed, 0, kTraceRed, "speed_generator"},
    {SimulationChart::Speed, 1, kTraceBlue, "speed_measured"},
    {SimulationChart::Speed, 2, kTraceGreen, "speed_reference"},
    {SimulationChart::Acceleration, 0, kTraceBlue, "acceleration_motor"},
    {SimulationChart::Acceleration, 1, kTraceRed, "acceleration_generator"},
    {SimulationChart::DcLinkVoltage, 0, kTraceBlue, "dc_link_voltage"},
    {SimulationChart::Current, 0, kTraceBlue, "current_actual"},
    {SimulationChart::Current, 1, kTraceRed, "current_reference"},
    {SimulationChart::VoltageReference, 0, kTraceBlue, "voltage_reference"},
}};
static_assert(kSimulationSeries.size() == kSimulationSeriesCount);

// The recorded points of one run: one time (seconds) per recorded sample and one value per
// series. Held as whole vectors so charts and files take them in one piece.
struct SimulationTrace : SimulationRecorder {
    std::vector<double> time;
    std::array<std::vector<double>, kSimulationSeriesCount> values;

    void Begin(std::size_t samples) override {
        Clear();
        Reserve(samples);
    }
    bool Record(std::int64_t, double seconds, const SimulationValues& sample) override {
        time.push_back(seconds);
        for (int i = 0; i < kSimulationSeriesCount; ++i) {
            values[i].push_back(sample[i]);
        }
        return true;
    }

    void Clear() {
        time.clear();
        for (auto& series : values) {
            series.clear();
        }
    }
    void Reserve(std::size_t points) {
        time.reserve(points);
        for (auto& series : values) {
            series.reserve(points);
        }
    }
    // The sample number a recorded time belongs to (one sample is 0.5 ms).
    static std::int64_t SampleOf(double seconds) {
        return static_cast<std::int64_t>(seconds * 2000.0 + 0.5);
    }
};
