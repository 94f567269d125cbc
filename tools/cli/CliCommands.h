#pragma once

#include "CommandDispatcher.h"

// Every command of trelvik-cli; the program and the tests run the same set.
CommandDispatcher TrelvikCliCommands();
