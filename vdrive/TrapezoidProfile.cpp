/*
 * Plans a rest-to-rest move. The constructor fixes the peak speed and the time of each phase,
 * position(t) evaluates the parabola, line and parabola of those phases, and speedForDuration
 * inverts the total-time formula to pick a speed for a wanted duration.
 */
#include "TrapezoidProfile.h"

#include <cmath>

namespace vdrive {

TrapezoidProfile::TrapezoidProfile(double start, double target, double speed, double acceleration,
                                   double deceleration)
    : m_start(start), m_direction(target < start ? -1.0 : 1.0),
      m_distance(std::fabs(target - start)), m_speed(std::fabs(speed)),
      m_acceleration(acceleration), m_deceleration(deceleration) {
    // With no distance or speed the duration is 0, so position returns the target (equal to start)
    // for every t >= 0.
    if (m_distance == 0.0 || m_speed == 0.0) {
        m_speed = 0.0;
        m_total = 0.0;
        return;
    }
    // This is the distance used by ramping up to the speed and back down. When it exceeds the
    // move, the peak is lowered to the triangle's top. For example, D = 100, a = d = 1 and speed
    // 20 give 400 > 100, so the speed becomes sqrt(100) = 10 and the move takes 10 + 0 + 10 = 20.
    const double rampDistance =
        m_speed * m_speed / (2.0 * m_acceleration) + m_speed * m_speed / (2.0 * m_deceleration);
    if (rampDistance > m_distance) {
        m_speed = std::sqrt(2.0 * m_distance * m_acceleration * m_deceleration /
                            (m_acceleration + m_deceleration));
    }
    m_accelerationTime = m_speed / m_acceleration;
    const double decelerationTime = m_speed / m_deceleration;
    const double cruiseDistance =
        m_distance - m_speed * m_accelerationTime / 2.0 - m_speed * decelerationTime / 2.0;
    // In the triangle case rounding can leave a tiny negative cruise distance, so it is taken as
    // no cruise.
    m_cruiseTime = cruiseDistance > 0.0 ? cruiseDistance / m_speed : 0.0;
    m_total = m_accelerationTime + m_cruiseTime + decelerationTime;
}

double TrapezoidProfile::position(double t) const {
    if (t >= m_total) {
        return target();
    }
    double s = 0.0;
    if (t <= 0.0) {
        s = 0.0;
    } else if (t < m_accelerationTime) {
        s = m_acceleration * t * t / 2.0;
    } else if (t < m_accelerationTime + m_cruiseTime) {
        s = m_speed * m_accelerationTime / 2.0 + m_speed * (t - m_accelerationTime);
    } else {
        // The deceleration phase is measured back from the end: the distance still to go is d *
        // remaining squared / 2.
        const double remaining = m_total - t;
        s = m_distance - m_deceleration * remaining * remaining / 2.0;
    }
    return m_start + m_direction * s;
}

double TrapezoidProfile::speedForDuration(double distance, double duration, double acceleration,
                                          double deceleration) {
    // duration = distance / v + v / (2a) + v / (2d), solved for the smaller v.
    const double k = 1.0 / (2.0 * acceleration) + 1.0 / (2.0 * deceleration);
    // Multiplying by v gives k v^2 - T v + D = 0. For example, D = 100, a = d = 1 (k = 1) and T =
    // 25 give a discriminant of 225 and v = (25 - 15) / 2 = 5, and 100/5 + 5 = 25. Below 0, even
    // the fastest move takes longer than T.
    const double discriminant = duration * duration - 4.0 * k * distance;
    if (discriminant < 0.0) {
        return -1.0;
    }
    return (duration - std::sqrt(discriminant)) / (2.0 * k);
}

} // namespace vdrive
