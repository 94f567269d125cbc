#pragma once

#include "CommandDispatcher.h"

// "move TARGET [--speed PERCENT] [--timeout S]" and "run-block N [--timeout S]": start a
// traversing task on the drive and wait for "target reached", a fault or the time-out.
void AddMotionCommands(CommandDispatcher& dispatcher);
