/*
 * Turns the drive's parameters and traversing blocks into inputs of the motor and controller
 * model. Controller values are read from parameter 300 at index positions found once by name,
 * motor data come from a preset keyed by the motor type, and each block is clamped to the drive's
 * limits and rescaled into the set-point generator's units.
 */
#include "ModelInputs.h"

#include "MotorPresets.h"
#include "ParameterTable.h"
#include "ParameterValues.h"
#include "UnitConversion.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vdrive {

namespace {

// The index of parameter 300 behind each controller value, found by the value's name (the
// catalogue adds a unit in brackets to some names).
std::array<std::uint16_t, kControllerValueCount> controllerIndexes() {
    std::array<std::uint16_t, kControllerValueCount> indexes{};
    const ParameterInfo* motor = findParameter(pnu::MotorParameters);
    // Positions whose name in kControllerValueNames never matches keep index 0 from the
    // zero-initialised array; "max_temp [°C]" is compared as "max_temp".
    for (const ValueInfo& value : motor->values) {
        const std::string_view name(value.nameDe);
        const auto found = std::find(kControllerValueNames.begin(), kControllerValueNames.end(),
                                     name.substr(0, name.find(" [")));
        if (found != kControllerValueNames.end()) {
            indexes[static_cast<std::size_t>(found - kControllerValueNames.begin())] = value.index;
        }
    }
    return indexes;
}

} // namespace

TMotSim::ControllerValues controllerValues(const ParameterValues& values) {
    // Static, so the name search runs on the first call only.
    static const auto indexes = controllerIndexes();
    TMotSim::ControllerValues result{};
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        result[i] = values.get(pnu::MotorParameters, indexes[i]);
    }
    return result;
}

::MotorData motorData(const ParameterValues& values) {
    // The type code as decimal text, e.g. 643 becomes "643", is the name looked up among the
    // presets.
    const std::string type = std::to_string(values.get(pnu::MotorType));
    // The parameter accepts only the three types the model knows.
    return MotorPreset(type).value_or(*MotorPreset(kMotorPresetNames.front()));
}

RefTab_st modelBlock(const TraversingBlock& block, const MotionScale& scale,
                     const BlockLimits& limits) {
    const double perUnit = scale.incrementsPerUnit;
    const double maximumSpeed = scale.speed(limits.maximumSpeed);
    // Time unit seconds (2000 samples per unit) and a maximum speed of 20000 give a cap of 10
    // units per sample, so a block speed of -30000, which is -15, becomes -10.
    double speed = std::clamp(scale.speed(block.speed), -maximumSpeed, maximumSpeed);
    if ((block.mode & block_mode::KindMask) != block_mode::Speed) {
        speed = std::fabs(speed); // a position block's direction comes from its target
    }
    const double maximumAcceleration = scale.acceleration(limits.maximumAcceleration);
    const auto ramp = [&](std::int32_t value) {
        return std::min(scale.acceleration(value), maximumAcceleration) * perUnit * 2048;
    };
    RefTab_st b;
    b.position = block.position * perUnit;
    b.time = block.time;
    b.mode = block.mode;
    // The factor 16 gives 1/16 increments per sample; the 2048 in the ramps gives 1/2048
    // increments per sample squared.
    b.speed = speed * perUnit * 16;
    b.acceleration = ramp(block.acceleration);
    b.deceleration = ramp(block.deceleration);
    b.current = UnitConversion::ConvertCurrent(std::min(block.current, limits.currentLimit));
    return b;
}

} // namespace vdrive
