#pragma once

#include "CommandDispatcher.h"

// "simulate FILE [-o OUT.csv] [--seed N | --no-noise]": runs the drive model over a simulation
// file and writes the recorded series as CSV.
void AddSimulateCommand(CommandDispatcher& dispatcher);
