#pragma once

#include "SimulationTrace.h"

#include <iosfwd>

// One row per recorded sample: the sample number, the time in seconds and the eleven series,
// with a heading row of their names. Numbers in their shortest exact form, so a run that
// repeats gives the same bytes.
void WriteSimulationCsv(const SimulationTrace& trace, std::ostream& out);
