#pragma once

#include "RefTab_st.h"

#include <memory>
#include <span>

class TMotSim;

namespace vdrive {

class ParameterValues;

// The drive's axis: the motor, the mechanics, the DC link and the cascaded controllers of the
// program's simulation model, run one 0.5 ms sample at a time. Its set-point comes either from
// the model's own set-point generator running the traversing blocks, or from outside (a position
// the drive's own ramps move). Positions outside are in the user's position units; inside, the
// model counts encoder increments.
class ModelAxis {
public:
    ModelAxis();
    ~ModelAxis();
    ModelAxis(ModelAxis&&) noexcept;
    ModelAxis& operator=(ModelAxis&&) noexcept;

    // Takes the controller values (parameter 300) and the motor data of the motor type
    // (parameter 200) when they differ from those in use; the motion goes on.
    void configure(const ParameterValues& values);
    void setIncrementsPerUnit(double incrementsPerUnit) { m_incrementsPerUnit = incrementsPerUnit; }

    // At rest at this position with the controllers cleared (referencing, power-up).
    void setPosition(double position);
    // Without torque (pulses off): the motor stops where it is.
    void release();

    // Runs the blocks (at most the generator's 20, in increments and internal units) from the
    // given entry, starting where the axis is.
    void startBlocks(std::span<const RefTab_st> blocks, int first);
    // Continues the blocks after the axis has followed an outside set-point for a while.
    void resumeBlocks();
    void stepBlocks();
    // The generator holds its last set-point: the blocks are done.
    bool blocksDone() const;
    int currentBlock() const;
    bool inPositionBlock() const;
    // The target of the present position block, in position units.
    double target() const;

    // One sample towards a position set-point given from outside, with a current limit in mA.
    void follow(double position, double currentLimitMilliAmps);

    double position() const;
    // Where the set-point has the axis be, in position units.
    double setPoint() const { return m_setPoint / m_incrementsPerUnit; }
    // Which way the set-point moved in the last sample: -1, 0 or 1.
    int setPointDirection() const;
    // The set-point at which the position loop would ask for the axis's present speed: where a
    // ramp of the drive's own takes over without a jump of the speed reference.
    double loopSetPoint() const;
    // Measured speed in position units per sample.
    double velocity() const;
    // Standstill: the measured speed, smoothed over some 16 samples, stays within the measuring
    // system's quantisation noise.
    bool atRest() const;
    double followingError() const;
    double currentMilliAmps() const;
    // The current set-point stands at the present current limit.
    bool currentLimited() const { return m_limited; }
    double dcLinkVoltage() const;
    double supplyVoltage() const;
    double temperature() const { return m_temperature; }

    static constexpr double kAmbient = 25.0;

private:
    void after(std::int32_t currentReference);
    void applyCurrentLimit(double milliAmps);
    void fromStandstill();

    // Behind a pointer, so users of the drive do not see the model's names.
    std::unique_ptr<TMotSim> m_model;
    bool m_configured = false;
    bool m_released = false;
    double m_incrementsPerUnit = 1.0;
    double m_setPoint = 0.0; // increments
    double m_previousSetPoint = 0.0;
    // The current limit last applied for an outside set-point, in internal units; the generator
    // applies the limits of its blocks itself.
    double m_appliedLimit = -1.0;
    bool m_limited = false;
    double m_smoothedSpeed = 0.0; // 1/16 increment per sample
    double m_temperature = kAmbient;
};

} // namespace vdrive
