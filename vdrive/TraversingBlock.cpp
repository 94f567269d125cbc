/*
 * Maps elements 2..8 of parameter 20 onto a block's fields for reading and writing, and provides
 * the factory contents of the predefined blocks.
 */
#include "TraversingBlock.h"

namespace vdrive {

std::int32_t TraversingBlock::value(int element) const {
    // Element numbers outside 2..8 read as 0.
    switch (element) {
    case 2:
        return position;
    case 3:
        return time;
    case 4:
        return mode;
    case 5:
        return speed;
    case 6:
        return acceleration;
    case 7:
        return deceleration;
    case 8:
        return current;
    default:
        return 0;
    }
}

void TraversingBlock::setValue(int element, std::int32_t v) {
    // Writes to element numbers outside 2..8 are dropped without error.
    switch (element) {
    case 2:
        position = v;
        break;
    case 3:
        time = v;
        break;
    case 4:
        mode = v;
        break;
    case 5:
        speed = v;
        break;
    case 6:
        acceleration = v;
        break;
    case 7:
        deceleration = v;
        break;
    case 8:
        current = v;
        break;
    default:
        break;
    }
}

// The aggregate order is position, time, mode, speed, acceleration, deceleration, current. The two
// jog blocks differ only in the sign of the speed, and any other number gets an all-zero block.
TraversingBlock defaultBlock(int number) {
    switch (number) {
    case kJogNegativeBlock:
        return {0, 1, block_mode::Speed, -2000, 20000, 20000, 6000};
    case kJogPositiveBlock:
        return {0, 1, block_mode::Speed, 2000, 20000, 20000, 6000};
    case 3:
        return {0, 1, block_mode::Relative, 1000, 20000, 20000, 6000};
    case kTargetTaskBlock:
        return {0, 1, block_mode::Absolute | block_mode::StopAfter, 10000, 50000, 50000, 6000};
    default:
        return {};
    }
}

} // namespace vdrive
