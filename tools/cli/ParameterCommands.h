#pragma once

#include "CommandDispatcher.h"

// "read P[.IND] ..." and "write P[.IND]=VALUE ...": single parameters of the drive.
void AddParameterCommands(CommandDispatcher& dispatcher);
