#pragma once

#include "CommandDispatcher.h"

// "trace --seconds N -o FILE": the telegrams of the connection for a while, as the trace window
// exports them.
void AddTraceCommand(CommandDispatcher& dispatcher);
