#pragma once

#include "SimulationTrace.h"

#include <functional>
#include <string>
#include <string_view>

// Writes a run as CSV: a heading row of the series' names, then one row per recorded sample: the
// sample number, the time in seconds and the eleven series. Numbers in their shortest exact form,
// so a run that repeats gives the same bytes.
//
// The rows go to the sink in pieces of about 1 MiB as they come, so a run of any length keeps only
// one piece in memory. The sink answers false when it cannot take a piece; the writer then takes
// no more samples, which ends the run.
class SimulationCsvWriter : public SimulationRecorder {
public:
    using Sink = std::function<bool(std::string_view)>;

    explicit SimulationCsvWriter(Sink sink);

    void Begin(std::size_t samples) override;
    bool Record(std::int64_t sample, double seconds, const SimulationValues& values) override;
    // Hands over the rows still held; false when the sink failed on the way.
    bool Finish();
    bool Failed() const { return failed_; }

    // A whole recorded run.
    static bool Write(const SimulationTrace& trace, const Sink& sink);

private:
    bool Pass();

    Sink sink_;
    std::string text_;
    bool failed_ = false;
};
