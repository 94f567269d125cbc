#pragma once

#include "MotionScale.h"

namespace vdrive {

// Mechanical data of a motor type (parameter 200), the same figures as the simulation's presets.
struct MotorData {
    double inertia;        // kg m^2, motor and load
    double torqueConstant; // Nm/A
    double friction;       // Nm against the motion
    double viscous;        // Nm per rpm
    static MotorData forType(int motorType);
};

// The axis that follows the position set-point: a stiff position loop with the set-point's
// acceleration fed forward, whose torque is limited by the current limit. The current it needs
// heats the motor. One call per sample of 0.5 ms.
class AxisModel {
public:
    struct SetPoint {
        double position;
        double velocity;     // units per sample
        double acceleration; // units per sample squared
    };

    void follow(const SetPoint& setPoint, double currentLimitMilliAmps, const MotorData& motor,
                const MotionScale& scale);
    // Without torque (pulses off): the axis stops where it is.
    void release();
    void setPosition(double position) { m_position = position; }

    double position() const { return m_position; }
    double velocity() const { return m_velocity; }
    double currentMilliAmps() const { return m_current; }
    double temperature() const { return m_temperature; }
    bool currentLimited() const { return m_limited; }

    static constexpr double kAmbient = 25.0;

private:
    void heat(double amps);

    double m_position = 0.0;
    double m_velocity = 0.0;
    double m_current = 0.0;
    double m_temperature = kAmbient;
    bool m_limited = false;
};

} // namespace vdrive
