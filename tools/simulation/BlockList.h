#pragma once

#include "RefTab_st.h"
#include "SimulationMessage.h"
#include "UnitConversion.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The cells of one block row in user units, in the block table's column order: position, time
// (samples of 0.5 ms), mode, speed, acceleration, deceleration, current (mA). An empty text is
// an empty cell.
using BlockRow = std::array<std::string, 7>;

struct BlockList {
    std::vector<RefTab_st> blocks;
    // The first row has no position: the run goes on with an empty list, but the user is told.
    bool firstBlockEmpty = false;
    // The list could not be built: a cell is not a number, holds or gives a value outside the
    // drive's 32 bits, or a parameter read failed. error says why, unless the drive link has
    // told the user already; failedRow is the row (0-based) that stopped it.
    bool failed = false;
    SimulationMessage error;
    std::size_t failedRow = 0;
};

// A number typed into a cell, with blanks around it allowed; nothing for anything else.
std::optional<double> ParseNumber(std::string_view text);

// Converts block rows into the drive's units. The first empty cell ends the whole scan; the row
// it is in stays in the list (when its position was given) with zero in the cells not read.
BlockList BuildBlockList(const std::vector<BlockRow>& rows, UnitConversion& units);
