#include "ModelAxis.h"

#include "FixedPoint.h"
#include "ModelInputs.h"
#include "MotionScale.h"
#include "TMotSim.h"
#include "UnitConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vdrive {

namespace {
// Steady state 2 K per A^2 above ambient, time constant one minute.
constexpr double kHeatingPerAmpSquared = 2.0;
constexpr double kThermalSamples = 60.0 * kSamplesPerSecond;
// The model's current unit: 32768 are 33 A, as the block table and the simulation's charts count.
constexpr double kMilliAmpsPerUnit = 33.0 * 1000 / 32768;
// The measured speed (1/16 increment per sample) of an axis at rest: two readings of
// +-0.5 increment of quantisation noise differ by at most one increment.
constexpr double kStandstillSpeed = 16;

bool isPositionKind(std::int32_t mode) {
    const std::int32_t kind = mode & 0x0F;
    return kind == 1 || kind == 2;
}
} // namespace

ModelAxis::ModelAxis() : m_model(std::make_unique<TMotSim>()) {
    m_model->Noise().Seed(1);
    m_model->Noise().SetEnabled(true);
}

ModelAxis::~ModelAxis() = default;
ModelAxis::ModelAxis(ModelAxis&&) noexcept = default;
ModelAxis& ModelAxis::operator=(ModelAxis&&) noexcept = default;

void ModelAxis::configure(const ParameterValues& parameters) {
    const TMotSim::ControllerValues values = controllerValues(parameters);
    const ::MotorData motor = motorData(parameters);
    if (m_configured && values == m_model->GetControllerValues() &&
        motor == m_model->GetMotorData()) {
        return;
    }
    m_model->SetControllerValues(values);
    m_model->SetMotorData(motor);
    m_model->ApplyInputs();
    if (!m_configured) {
        m_model->SwitchOnSupply();
        m_model->StartAt(m_model->State().truePosition);
        m_configured = true;
    }
    m_appliedLimit = -1.0;
}

void ModelAxis::setPosition(double position) {
    m_setPoint = m_previousSetPoint = position * m_incrementsPerUnit;
    m_smoothedSpeed = 0.0;
    m_model->StartAt(m_setPoint);
    m_released = false;
}

void ModelAxis::release() {
    if (!m_released) {
        m_model->StartAt(m_model->State().truePosition);
        m_setPoint = m_previousSetPoint = m_model->State().truePosition;
        m_smoothedSpeed = 0.0;
        m_released = true;
    }
    m_limited = false;
    m_temperature += (kAmbient - m_temperature) / kThermalSamples;
}

void ModelAxis::fromStandstill() {
    // The generator starts with the measured speed; an axis at rest within the measuring noise
    // starts from standstill, as a simulation run starts from its start speed.
    if (atRest()) {
        m_model->State().speedInteger = 0;
    }
}

void ModelAxis::startBlocks(std::span<const RefTab_st> blocks, int first) {
    fromStandstill();
    TSetpointGenerator& generator = m_model->Generator();
    generator.LoadBlocks(blocks);
    generator.Start(first);
    m_setPoint = m_previousSetPoint = m_model->State().measuredPosition;
}

void ModelAxis::resumeBlocks() {
    fromStandstill();
    m_model->Generator().Resume(m_model->State().measuredPosition, m_model->State().speedInteger);
    m_setPoint = m_previousSetPoint = m_model->State().measuredPosition;
}

void ModelAxis::stepBlocks() {
    const TSetpointGenerator& generator = m_model->Generator();
    const std::int32_t mode = generator.Table()[generator.CurrentBlock()].mode;
    m_previousSetPoint = m_setPoint;
    const TMotSim::Control control = m_model->StepGenerator();
    if (isPositionKind(mode)) {
        m_setPoint = generator.Output();
    } else if ((mode & 0x0F) == 0) {
        // A speed block's output is a speed; its position set-point is the speed integrated.
        m_setPoint += generator.Output() * 0.0625;
    }
    m_appliedLimit = -1.0;
    after(control.currentReference);
}

int ModelAxis::currentBlock() const {
    return m_model->Generator().CurrentBlock();
}

double ModelAxis::dcLinkVoltage() const {
    return m_model->DcLinkVoltage();
}

double ModelAxis::supplyVoltage() const {
    return m_model->GetMotorData().Vs;
}

bool ModelAxis::blocksDone() const {
    const TSetpointGenerator& generator = m_model->Generator();
    return generator.Holding() &&
           (isPositionKind(generator.Table()[generator.CurrentBlock()].mode) ||
            generator.Output() == 0);
}

bool ModelAxis::inPositionBlock() const {
    const TSetpointGenerator& generator = m_model->Generator();
    return isPositionKind(generator.Table()[generator.CurrentBlock()].mode);
}

double ModelAxis::target() const {
    return m_model->Generator().Target() / m_incrementsPerUnit;
}

void ModelAxis::follow(double position, double currentLimitMilliAmps) {
    applyCurrentLimit(currentLimitMilliAmps);
    m_previousSetPoint = m_setPoint;
    m_setPoint = position * m_incrementsPerUnit;
    after(m_model->StepTo(fixed_point::TruncToInt32(m_setPoint)).currentReference);
}

void ModelAxis::applyCurrentLimit(double milliAmps) {
    const double limit =
        UnitConversion::ConvertCurrent(static_cast<std::int32_t>(std::clamp(milliAmps, 0.0, 2e9)));
    if (limit != m_appliedLimit) {
        TSetpointGenerator::ApplyCurrentLimit(limit, m_model->Limits());
        m_appliedLimit = limit;
    }
}

void ModelAxis::after(std::int32_t currentReference) {
    m_released = false;
    m_smoothedSpeed += (m_model->State().measuredSpeed - m_smoothedSpeed) / 16;
    const std::int32_t limit = 32767 - m_model->Limits().headroom;
    m_limited = limit > 0 && std::abs(currentReference) >= limit;
    const double amps = currentMilliAmps() / 1000.0;
    const double steady = kAmbient + kHeatingPerAmpSquared * amps * amps;
    m_temperature += (steady - m_temperature) / kThermalSamples;
}

double ModelAxis::position() const {
    return m_model->State().measuredPosition / m_incrementsPerUnit;
}

int ModelAxis::setPointDirection() const {
    // Converting a position to increments and back may leave a rounding step.
    constexpr double kStill = 1e-6;
    const double step = m_setPoint - m_previousSetPoint;
    return step > kStill ? 1 : (step < -kStill ? -1 : 0);
}

double ModelAxis::loopSetPoint() const {
    // The loop asks for speed = error x KpPos (1/16 increment per sample per increment).
    const double gain = m_model->KpPosBase();
    const double measured = m_model->State().measuredPosition;
    const double distance = gain > 0 ? m_model->State().measuredSpeed / gain : 0.0;
    return (measured + distance) / m_incrementsPerUnit;
}

double ModelAxis::velocity() const {
    return m_model->State().measuredSpeed * 0.0625 / m_incrementsPerUnit;
}

bool ModelAxis::atRest() const {
    return std::fabs(m_smoothedSpeed) <= kStandstillSpeed;
}

double ModelAxis::followingError() const {
    return std::fabs(m_setPoint - m_model->State().measuredPosition) / m_incrementsPerUnit;
}

double ModelAxis::currentMilliAmps() const {
    return m_model->State().iq * kMilliAmpsPerUnit;
}

} // namespace vdrive
