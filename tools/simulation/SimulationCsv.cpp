/*
 * Writes a whole stored trace as CSV: a heading row from the series' names, then one row per
 * recorded time. Rows build up in one string that goes to the stream whenever it passes 1 MiB, and
 * once more at the end.
 */
#include "SimulationCsv.h"

#include <charconv>
#include <ostream>
#include <string>

void WriteSimulationCsv(const SimulationTrace& trace, std::ostream& out) {
    std::string text = "sample,time";
    for (const SimulationSeries& series : kSimulationSeries) {
        text += ',';
        text += series.name;
    }
    text += '\n';
    char buffer[64];
    // to_chars with no format gives the shortest text that reads back as the same value.
    const auto append = [&](auto value) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, result.ptr);
    };
    for (std::size_t i = 0; i < trace.time.size(); ++i) {
        // The sample number is derived from the time by rounding, e.g. 0.0015 s gives 3.
        append(SimulationTrace::SampleOf(trace.time[i]));
        text += ',';
        // Times are whole multiples of 0.5 ms.
        const auto time = std::to_chars(buffer, buffer + sizeof buffer, trace.time[i],
                                        std::chars_format::fixed, 4);
        text.append(buffer, time.ptr);
        // Each series must hold at least as many values as there are times.
        for (const auto& series : trace.values) {
            text += ',';
            append(series[i]);
        }
        text += '\n';
        if (text.size() > (1 << 20)) {
            out << text;
            text.clear();
        }
    }
    out << text;
}
