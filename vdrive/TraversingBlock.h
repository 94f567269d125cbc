#pragma once

#include <cstdint>

namespace vdrive {

// Bits of a block's mode word.
namespace block_mode {
inline constexpr std::int32_t KindMask = 0x0F; // 0 speed, 1 absolute, 2 relative position
inline constexpr std::int32_t Speed = 0;
inline constexpr std::int32_t Absolute = 1;
inline constexpr std::int32_t Relative = 2;
inline constexpr std::int32_t DwellFromStart = 0x10; // the time counts from the block's start
inline constexpr std::int32_t StopAfter = 0x20;      // halt after this block
} // namespace block_mode

// A block whose time is 0 or below is a loop marker; this time repeats its loop endlessly.
inline constexpr std::int32_t kEndlessLoop = -32767;

// One traversing block in the user's units: position in position units, time in 0.5 ms,
// speed in position units per time unit, accelerations per time unit squared, current in mA.
struct TraversingBlock {
    std::int32_t position = 0;
    std::int32_t time = 0;
    std::int32_t mode = 0;
    std::int32_t speed = 0;
    std::int32_t acceleration = 0;
    std::int32_t deceleration = 0;
    std::int32_t current = 0;

    std::int32_t value(int element) const; // element 2..8 of parameter 20
    void setValue(int element, std::int32_t v);
};

// Blocks 1 and 2 jog in the negative and positive direction, block 3 is the backlash move and
// block 4 supplies the ramps and current of a task to the target parameter.
TraversingBlock defaultBlock(int number);

inline constexpr int kJogNegativeBlock = 1;
inline constexpr int kJogPositiveBlock = 2;
inline constexpr int kTargetTaskBlock = 4;

} // namespace vdrive
