/*
 * Streams a run as CSV: Begin starts the text with the heading row, each Record appends a row and
 * passes the text to the sink once it reaches 1 MiB, and Finish passes what is left. Once the sink
 * answers false the writer stays failed: later pieces are dropped, and Record and Finish answer
 * false. Write runs the same steps over a whole stored trace.
 */
#include "SimulationCsvWriter.h"

#include <charconv>

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

} // namespace

SimulationCsvWriter::SimulationCsvWriter(Sink sink) : sink_(std::move(sink)) {}

// The sample count is not used; Begin replaces any text held before.
void SimulationCsvWriter::Begin(std::size_t) {
    text_ = "sample,time";
    for (const SimulationSeries& series : kSimulationSeries) {
        text_ += ',';
        text_ += series.name;
    }
    text_ += '\n';
}

bool SimulationCsvWriter::Record(std::int64_t sample, double seconds,
                                 const SimulationValues& values) {
    char buffer[64];
    const auto append = [&](std::to_chars_result result) { text_.append(buffer, result.ptr); };
    append(std::to_chars(buffer, buffer + sizeof buffer, sample));
    text_ += ',';
    // Times are whole multiples of 0.5 ms.
    append(std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 4));
    for (const double value : values) {
        text_ += ',';
        append(std::to_chars(buffer, buffer + sizeof buffer, value));
    }
    text_ += '\n';
    // Short-circuit: the sink is called only once the text reaches kPieceSize, so a small row just
    // answers true.
    return text_.size() < kPieceSize || Pass();
}

bool SimulationCsvWriter::Finish() {
    // With nothing held, the sink is not called, so it never gets an empty piece.
    return text_.empty() ? !failed_ : Pass();
}

// The text is cleared even after a failure, so at most one piece stays in memory.
bool SimulationCsvWriter::Pass() {
    if (!failed_ && !sink_(text_)) {
        failed_ = true;
    }
    text_.clear();
    return !failed_;
}

bool SimulationCsvWriter::Write(const SimulationTrace& trace, const Sink& sink) {
    SimulationCsvWriter writer(sink);
    writer.Begin(trace.time.size());
    SimulationValues values;
    for (std::size_t i = 0; i < trace.time.size(); ++i) {
        for (int s = 0; s < kSimulationSeriesCount; ++s) {
            values[s] = trace.values[s][i];
        }
        // A false answer stops the loop at once, and Finish is not called.
        if (!writer.Record(SimulationTrace::SampleOf(trace.time[i]), trace.time[i], values)) {
            return false;
        }
    }
    return writer.Finish();
}
