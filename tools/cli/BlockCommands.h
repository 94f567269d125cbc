#pragma once

#include "CommandDispatcher.h"

// "blocks save FILE.ref" and "blocks load FILE.ref": the drive's traversing-block table to and
// from a block-table file.
void AddBlockCommands(CommandDispatcher& dispatcher);
