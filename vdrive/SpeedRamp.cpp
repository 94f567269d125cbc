/*
 * Keeps the drive's own per-sample position set-point. start seeds the position and speed and
 * marks the plan stale. The first step after it turns the block's speed and ramps into per-sample
 * units within the limits and keeps them until the next start. Each step or hold then changes the
 * speed by at most one ramp rate and adds it to the position.
 */
#include "SpeedRamp.h"

#include <algorithm>
#include <cmath>

namespace vdrive {

void SpeedRamp::start(double position, double velocity) {
    m_planned = false;
    m_position = position;
    m_velocity = velocity;
}

void SpeedRamp::step(const TraversingBlock& block, const SequencerLimits& limits) {
    if (!m_planned) {
        // Block ramps are per time unit squared, so dividing by samplesPerTimeUnit squared gives
        // per sample squared: 20000 at 2000 samples per unit is 20000 / 4e6 = 0.005.
        const double squared = limits.samplesPerTimeUnit * limits.samplesPerTimeUnit;
        const auto ramp = [&](std::int32_t value) {
            // A ramp of 0 becomes the smallest acceleration so the speed still changes; fabs drops
            // any sign the block gives.
            return value == 0 ? limits.smallestAcceleration
                              : std::min(std::fabs(value / squared), limits.maximumAcceleration);
        };
        m_acceleration = ramp(block.acceleration);
        m_deceleration = ramp(block.deceleration);
        m_currentLimit = block.current;
        // Per time unit divided by samples per time unit gives units per sample: a speed of 2000
        // at 2000 samples is 1 unit per sample, kept within plus or minus maximumSpeed.
        m_speed = std::clamp(block.speed / limits.samplesPerTimeUnit, -limits.maximumSpeed,
                             limits.maximumSpeed);
        m_planned = true;
    }
    double v = m_velocity;
    // When the speeds have opposite signs, the ramp brakes with the deceleration and stops at
    // exactly 0. The next step then sees v == 0, takes the else branch and accelerates the other
    // way.
    if ((v > 0.0 && m_speed < 0.0) || (v < 0.0 && m_speed > 0.0)) {
        // Through standstill to the other direction.
        v = v > 0.0 ? std::max(0.0, v - m_deceleration) : std::min(0.0, v + m_deceleration);
    } else {
        // Lowering the magnitude uses the deceleration and raising it uses the acceleration; min
        // and max land exactly on m_speed and never pass it.
        const double rate = std::fabs(m_speed) < std::fabs(v) ? m_deceleration : m_acceleration;
        v = m_speed > v ? std::min(m_speed, v + rate) : std::max(m_speed, v - rate);
    }
    m_velocity = v;
    // Velocity is in units per sample, so one addition per sample integrates the position.
    m_position += m_velocity;
}

// Brakes towards zero without crossing it; at zero speed the position no longer changes.
void SpeedRamp::hold(double deceleration) {
    if (m_velocity > 0.0) {
        m_velocity = std::max(0.0, m_velocity - deceleration);
    } else if (m_velocity < 0.0) {
        m_velocity = std::min(0.0, m_velocity + deceleration);
    }
    m_position += m_velocity;
}

} // namespace vdrive
