#include "AxisModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vdrive {

namespace {
// Position loop of about 25 Hz, critically damped, per sample.
constexpr double kOmega = 2.0 * std::numbers::pi * 25.0 * kSampleSeconds;
constexpr double kPositionGain = kOmega * kOmega;
constexpr double kSpeedGain = 2.0 * kOmega;
// Steady state 2 K per A^2 above ambient, time constant one minute.
constexpr double kHeatingPerAmpSquared = 2.0;
constexpr double kThermalSamples = 60.0 * kSamplesPerSecond;
} // namespace

MotorData MotorData::forType(int motorType) {
    switch (motorType) {
    case 643:
        return {0.001695 + 0.001695, 0.0592, 0.01, 0.00015};
    case 863:
        return {0.000133, 0.059, 0.01, 0.00015};
    default:
        return {0.00002, 0.06, 0.01, 0.00015};
    }
}

void AxisModel::follow(const SetPoint& setPoint, double currentLimitMilliAmps,
                       const MotorData& motor, const MotionScale& scale) {
    // The loop compares the axis with where the set-point was before this sample's step, so an
    // axis on its track gets exactly the set-point's acceleration.
    const double positionError = setPoint.position - setPoint.velocity - m_position;
    const double speedError = setPoint.velocity - setPoint.acceleration - m_velocity;
    const double command =
        setPoint.acceleration + kPositionGain * positionError + kSpeedGain * speedError;
    // Units per sample squared to rad/s^2 of the motor, and the speed in rpm.
    const double toRadians = 2.0 * std::numbers::pi * scale.incrementsPerUnit /
                             scale.incrementsPerRevolution * kSamplesPerSecond * kSamplesPerSecond;
    const double rpm = scale.motorRevolutionsPerSecond(m_velocity) * 60.0;
    const double direction = m_velocity > 0.0 ? 1.0 : (m_velocity < 0.0 ? -1.0 : 0.0);
    const double load = motor.friction * direction + motor.viscous * rpm;
    const double torque = motor.inertia * command * toRadians + load;
    const double limit = std::max(0.0, currentLimitMilliAmps) / 1000.0;
    double amps = torque / motor.torqueConstant;
    m_limited = std::fabs(amps) > limit;
    double acceleration = command;
    if (m_limited) {
        amps = std::clamp(amps, -limit, limit);
        const double available = amps * motor.torqueConstant - load;
        acceleration = available / (motor.inertia * toRadians);
        // Friction alone cannot reverse the motion within one sample.
        if (direction != 0.0 && (m_velocity + acceleration) * direction < 0.0 &&
            std::fabs(amps * motor.torqueConstant) < motor.friction) {
            acceleration = -m_velocity;
        }
    }
    m_velocity += acceleration;
    m_position += m_velocity;
    // At rest within half an encoder increment of the set-point the loop has settled.
    const double settled = 0.5 / scale.incrementsPerUnit;
    if (setPoint.velocity == 0.0 && setPoint.acceleration == 0.0 &&
        std::fabs(setPoint.position - m_position) < settled && std::fabs(m_velocity) < settled) {
        m_position = setPoint.position;
        m_velocity = 0.0;
        amps = 0.0;
    }
    m_current = amps * 1000.0;
    heat(amps);
}

void AxisModel::release() {
    m_velocity = 0.0;
    m_current = 0.0;
    m_limited = false;
    heat(0.0);
}

void AxisModel::heat(double amps) {
    const double steady = kAmbient + kHeatingPerAmpSquared * amps * amps;
    m_temperature += (steady - m_temperature) / kThermalSamples;
}

} // namespace vdrive
