#pragma once

#include "CommandDispatcher.h"

// "ack" (acknowledge the drive's faults) and "faults" (the fault memory with its texts).
void AddFaultCommands(CommandDispatcher& dispatcher);
