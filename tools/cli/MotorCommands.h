#pragma once

#include "CommandDispatcher.h"

// "motor save FILE.mot" and "motor load FILE.mot": the drive's motor and controller parameters
// to and from a motor-parameter file, behind the service password.
void AddMotorCommands(CommandDispatcher& dispatcher);
