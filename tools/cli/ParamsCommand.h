#pragma once

#include "CommandDispatcher.h"

// "params save FILE.kvd" and "params load FILE.kvd [--compare | --only-different]": the drive's
// parameter set through the parameter list and its .kvd files.
void AddParamsCommand(CommandDispatcher& dispatcher);
