#pragma once

#include "TraversingBlock.h"

#include <cstdint>

namespace vdrive {

// Limits and scaling of the drive's own ramps, in its units (position units, samples).
struct SequencerLimits {
    double samplesPerTimeUnit = 2000.0;
    double maximumSpeed = 1e9;
    double maximumAcceleration = 1e9;
    double smallestAcceleration = 1e-9;
};

// The drive's own position set-point where the model's set-point generator has no part:
// jogging and speed control ramp to a speed block's speed, the intermediate stop and the stop
// reactions ramp to rest. One step per 0.5 ms sample, in position units per sample.
class SpeedRamp {
public:
    // Starts from a set-point and its speed; the next step plans the block's ramps.
    void start(double position, double velocity);
    // Ramps towards the speed block's speed (limited to the maximum speed) with its acceleration
    // and deceleration; a ramp of 0 is the smallest acceleration.
    void step(const TraversingBlock& block, const SequencerLimits& limits);
    // Ramps the speed to zero with the given deceleration.
    void hold(double deceleration);

    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    std::int32_t currentLimit() const { return m_currentLimit; }
    double deceleration() const { return m_deceleration; }

private:
    bool m_planned = false;
    double m_position = 0.0;
    double m_velocity = 0.0;
    double m_speed = 0.0;
    double m_acceleration = 1.0;
    double m_deceleration = 1.0;
    std::int32_t m_currentLimit = 0;
};

} // namespace vdrive
