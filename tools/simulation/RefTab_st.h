#pragma once

#include <cstdint>

// One traversing block in the drive's internal units, as the simulation runs it.
struct RefTab_st {
    double position = 0;     // increments (a distance for a relative block)
    double time = 0;         // samples of 0.5 ms; 0 or less marks a loop
    std::int32_t mode = 0;   // low four bits: 0 speed, 1 absolute, 2 relative position
    double speed = 0;        // 1/16 increment per sample
    double acceleration = 0; // generator units per time step of the block kind
    double deceleration = 0;
    double current = 0; // current set-point, 32768 = 33 A
};
