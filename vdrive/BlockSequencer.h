#pragma once

#include "BlockSource.h"
#include "TrapezoidProfile.h"

#include <cstdint>

namespace vdrive {

// Limits and scaling of the set-points, in the drive's units (position units, samples).
struct SequencerLimits {
    double samplesPerTimeUnit = 2000.0;
    double maximumSpeed = 1e9;
    double maximumAcceleration = 1e9;
    double smallestAcceleration = 1e-9;
};

// Runs traversing blocks one sample at a time and produces the position set-point, the way the
// set-point generator of the program's simulation does: speed blocks ramp to their speed, position
// blocks (absolute or relative) follow a trapezoid, a block's time is its dwell in samples after
// the profile (or from the block's start with mode bit 0x10), a block with a time of 0 or below
// is a loop marker repeating the blocks since the last marker, and mode bit 0x20 halts after the
// block. A position block entered while moving brakes to rest first. Speeds are limited to the
// maximum speed of the drive.
class BlockSequencer {
public:
    void start(int firstIndex, double position, double velocity);
    void step(const BlockSource& blocks, const SequencerLimits& limits);
    // Ramps the set-point speed to zero without advancing the program (intermediate stop).
    void hold(double deceleration);
    // Continues the program after a hold: a position block re-plans towards its target.
    void resume();

    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    int currentIndex() const { return m_current; }
    // Halted and at rest: the task is done.
    bool finished() const { return m_phase == Phase::Halted && m_velocity == 0.0; }
    bool inPositionBlock() const { return m_positionBlock; }
    double target() const { return m_target; }
    std::int32_t currentLimit() const { return m_currentLimit; }
    double deceleration() const { return m_deceleration; }

private:
    enum class Phase { Plan, Run, Halted };

    void stepSpeedBlock(const TraversingBlock& b, const SequencerLimits& limits);
    void stepPositionBlock(const TraversingBlock& b, const SequencerLimits& limits);
    void endOfBlock(const TraversingBlock& b, const BlockSource& blocks);
    void planRamps(const TraversingBlock& b, const SequencerLimits& limits);
    void rampTo(double speed);
    void brake();
    void next(int index);
    void halt();

    int m_current = 0;
    int m_loopStart = 0;
    int m_pass = 1;
    std::int64_t m_dwell = 0;
    Phase m_phase = Phase::Halted;
    double m_position = 0.0;
    double m_velocity = 0.0;

    bool m_positionBlock = false;
    bool m_braking = false;
    bool m_keepTarget = false;
    double m_speed = 0.0;
    double m_acceleration = 1.0;
    double m_deceleration = 1.0;
    double m_target = 0.0;
    double m_time = 0.0;
    TrapezoidProfile m_profile;
    std::int32_t m_currentLimit = 0;
};

} // namespace vdrive
