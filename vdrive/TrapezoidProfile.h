#pragma once

namespace vdrive {

// A move from rest to rest: acceleration, constant speed and deceleration, or a triangle when
// the distance is too short to reach the speed. Time in samples, positions in any unit.
class TrapezoidProfile {
public:
    TrapezoidProfile() = default;
    TrapezoidProfile(double start, double target, double speed, double acceleration,
                     double deceleration);

    double position(double t) const;
    double duration() const { return m_total; }
    double target() const { return m_start + m_direction * m_distance; }

    // The speed that makes a move of this distance last the given time, or a negative value if
    // no speed can (the ramps alone take longer).
    static double speedForDuration(double distance, double duration, double acceleration,
                                   double deceleration);

private:
    double m_start = 0.0;
    double m_direction = 1.0;
    double m_distance = 0.0;
    double m_speed = 0.0;
    double m_acceleration = 1.0;
    double m_deceleration = 1.0;
    double m_accelerationTime = 0.0;
    double m_cruiseTime = 0.0;
    double m_total = 0.0;
};

} // namespace vdrive
