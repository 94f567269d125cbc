/*
 * A per-sample state machine. start() sets the block index and the set-point's position and speed.
 * Each step() then fetches the current block, plans it once in phase Plan, advances position and
 * speed by one sample in phase Run, and lets endOfBlock count the dwell and pick the next block, a
 * jump back for a loop, or a halt. hold() and resume() interrupt the motion without advancing the
 * program. In phase Halted a position block brakes to rest, while a speed block keeps moving.
 */
#include "BlockSequencer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vdrive {

void BlockSequencer::start(int firstIndex, double position, double velocity) {
    m_current = firstIndex;
    m_loopStart = 0;
    m_pass = 1;
    m_dwell = 0;
    m_phase = Phase::Plan;
    m_position = position;
    m_velocity = velocity;
    m_positionBlock = false;
    m_braking = false;
    m_keepTarget = false;
}

void BlockSequencer::step(const BlockSource& blocks, const SequencerLimits& limits) {
    // A halted position block brakes until it rests, which lets finished() become true. A halted
    // speed block keeps its speed, so finished() stays false while that speed is not zero.
    if (m_phase == Phase::Halted) {
        if (m_positionBlock) {
            brake();
        } else {
            m_position += m_velocity; // a halted speed block keeps its speed
        }
        return;
    }
    const std::optional<TraversingBlock> b = blocks.block(m_current);
    // An index past the last block halts the task.
    if (!b) {
        halt();
        return;
    }
    switch (b->mode & block_mode::KindMask) {
    case block_mode::Speed:
        stepSpeedBlock(*b, limits);
        break;
    case block_mode::Absolute:
    case block_mode::Relative:
        stepPositionBlock(*b, limits);
        break;
    default:
        // A block of unknown kind keeps the set-point as it is and is never left.
        m_position += m_velocity;
        return;
    }
    endOfBlock(*b, blocks);
}

// Only the speed changes here: the phase and the block stay as they are, and resume() decides how
// the program goes on.
void BlockSequencer::hold(double deceleration) {
    if (m_velocity > 0.0) {
        m_velocity = std::max(0.0, m_velocity - deceleration);
    } else if (m_velocity < 0.0) {
        m_velocity = std::min(0.0, m_velocity + deceleration);
    }
    m_position += m_velocity;
}

// Only a running position block is planned again, from wherever the hold left it. m_keepTarget
// stops a relative block from adding its distance a second time. A speed block simply ramps back
// to m_speed on its next step.
void BlockSequencer::resume() {
    if (m_phase == Phase::Run && m_positionBlock) {
        m_keepTarget = true;
        m_phase = Phase::Plan;
    }
}

void BlockSequencer::planRamps(const TraversingBlock& b, const SequencerLimits& limits) {
    const double squared = limits.samplesPerTimeUnit * limits.samplesPerTimeUnit;
    // Block ramps are per time unit squared and are converted to per sample squared. With 2000
    // samples per unit, a value of 4000000 gives 1. The sign is dropped, the result is capped at
    // maximumAcceleration, and 0 gives smallestAcceleration, so a ramp is never zero.
    const auto ramp = [&](std::int32_t value) {
        return value == 0 ? limits.smallestAcceleration
                          : std::min(std::fabs(value / squared), limits.maximumAcceleration);
    };
    m_acceleration = ramp(b.acceleration);
    m_deceleration = ramp(b.deceleration);
    m_currentLimit = b.current;
}

void BlockSequencer::stepSpeedBlock(const TraversingBlock& b, const SequencerLimits& limits) {
    if (m_phase == Phase::Plan) {
        planRamps(b, limits);
        m_positionBlock = false;
        // The speed keeps its sign and so gives the direction: a block speed of 4000 at 2000
        // samples per unit gives 2 units per sample.
        m_speed = std::clamp(b.speed / limits.samplesPerTimeUnit, -limits.maximumSpeed,
                             limits.maximumSpeed);
        m_phase = Phase::Run;
    }
    rampTo(m_speed);
    m_position += m_velocity;
    // The exact comparison works because rampTo clamps onto the target speed. With DwellFromStart,
    // endOfBlock counts the dwell instead, from the block's first sample.
    if (m_velocity == m_speed && (b.mode & block_mode::DwellFromStart) == 0) {
        ++m_dwell;
    }
}

void BlockSequencer::stepPositionBlock(const TraversingBlock& b, const SequencerLimits& limits) {
    if (m_phase == Phase::Plan) {
        planRamps(b, limits);
        m_positionBlock = true;
        if (!m_keepTarget) {
            const bool absolute = (b.mode & block_mode::KindMask) == block_mode::Absolute;
            // A relative target is measured from the present set-point and truncated to whole
            // units.
            m_target = absolute ? b.position : std::trunc(m_position + b.position);
        }
        m_keepTarget = false;
        double speed =
            std::min(std::fabs(b.speed / limits.samplesPerTimeUnit), limits.maximumSpeed);
        if (b.speed == 0) {
            // No speed: the block's time is the time the move shall take.
            const double fitting = TrapezoidProfile::speedForDuration(
                std::fabs(m_target - m_position), b.time, m_acceleration, m_deceleration);
            // A negative fitting speed falls back to the drive's maximum speed.
            speed = fitting < 0.0 ? limits.maximumSpeed : std::min(fitting, limits.maximumSpeed);
        }
        m_speed = speed;
        // A block entered while moving first brakes to rest and is then planned again. Because
        // m_keepTarget has just been cleared, a relative block takes its distance from the point
        // of rest.
        m_braking = m_velocity != 0.0;
        m_profile = TrapezoidProfile(m_position, m_target, speed, m_acceleration, m_deceleration);
        m_time = 0.0;
        m_phase = Phase::Run;
    }
    if (m_braking) {
        brake();
        if (m_velocity == 0.0) {
            m_braking = false;
            m_phase = Phase::Plan; // planned again from where the axis came to rest
        }
        return;
    }
    m_time += 1.0;
    const double p = m_profile.position(m_time);
    // The speed is the profile's position difference, so the set-point speed always matches the
    // position step.
    m_velocity = p - m_position;
    m_position = p;
    if (m_time >= m_profile.duration() && (b.mode & block_mode::DwellFromStart) == 0) {
        ++m_dwell;
    }
}

void BlockSequencer::endOfBlock(const TraversingBlock& b, const BlockSource& blocks) {
    if ((b.mode & block_mode::DwellFromStart) != 0) {
        ++m_dwell;
    }
    // A loop marker, with a time of 0 or below, passes this test on its first step.
    if (m_dwell < b.time) {
        return;
    }
    if (b.time <= 0) {
        // The current block is itself a loop marker: a new loop starts behind it.
        next(m_current + 1);
        m_loopStart = m_current;
        m_pass = 1;
        return;
    }
    const std::optional<TraversingBlock> following = blocks.block(m_current + 1);
    const bool stop = (b.mode & block_mode::StopAfter) != 0;
    // When the next block is not a loop marker, the task advances unless StopAfter is set or there
    // is no next block.
    if (!following || following->time > 0) {
        if (!stop && following) {
            next(m_current + 1);
        } else {
            halt();
        }
        return;
    }
    // The marker's magnitude is the number of passes. With a time of -3, m_pass goes 1 to 2 and
    // then 2 to 3, with a jump back each time, so the loop body runs three times. With
    // kEndlessLoop, m_pass is reset to 1 each time, so the count never grows.
    const std::int64_t passes = std::llabs(std::int64_t{following->time});
    if (passes > m_pass) {
        m_pass = following->time == kEndlessLoop ? 1 : m_pass + 1;
        next(m_loopStart);
        return;
    }
    // When the loop is done, the marker is skipped and the block behind it starts a new loop.
    if (!stop && blocks.block(m_current + 2)) {
        next(m_current + 2);
        m_loopStart = m_current;
        m_pass = 1;
        return;
    }
    halt();
}

void BlockSequencer::rampTo(double speed) {
    double v = m_velocity;
    if (v == speed) {
        return;
    }
    // On a reversal the speed only brakes towards zero, clamped there, and the new direction is
    // taken up on later samples.
    if ((v > 0.0 && speed < 0.0) || (v < 0.0 && speed > 0.0)) {
        v = v > 0.0 ? std::max(0.0, v - m_deceleration) : std::min(0.0, v + m_deceleration);
    } else {
        // Growing in magnitude uses the acceleration and shrinking uses the deceleration. The min
        // and max land exactly on the target speed.
        const double rate = std::fabs(speed) < std::fabs(v) ? m_deceleration : m_acceleration;
        v = speed > v ? std::min(speed, v + rate) : std::max(speed, v - rate);
    }
    m_velocity = v;
}

void BlockSequencer::brake() {
    if (m_velocity > 0.0) {
        m_velocity = std::max(0.0, m_velocity - m_deceleration);
    } else if (m_velocity < 0.0) {
        m_velocity = std::min(0.0, m_velocity + m_deceleration);
    }
    m_position += m_velocity;
}

void BlockSequencer::next(int index) {
    m_current = index;
    m_dwell = 0;
    m_phase = Phase::Plan;
    m_keepTarget = false;
}

void BlockSequencer::halt() {
    m_phase = Phase::Halted;
}

} // namespace vdrive
