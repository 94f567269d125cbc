#pragma once

#include "CommandDispatcher.h"

// "scan": the live list of the bus, each station with its kind.
void AddScanCommand(CommandDispatcher& dispatcher);
