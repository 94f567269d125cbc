#pragma once

#include "MotionScale.h"
#include "RefTab_st.h"
#include "TMotSim.h"
#include "TraversingBlock.h"

#include <cstdint>

namespace vdrive {

class ParameterValues;

// The drive's parameters as the inputs of its motor and controller model: the controller values
// of parameter 300 and the motor data of the motor type (parameter 200).
TMotSim::ControllerValues controllerValues(const ParameterValues& values);
::MotorData motorData(const ParameterValues& values);

// What the drive allows any block: parameter 10 and parameter 34's current limit and maximum
// acceleration, in the user's units.
struct BlockLimits {
    std::int32_t maximumSpeed = 0;
    std::int32_t maximumAcceleration = 0;
    std::int32_t currentLimit = 0; // mA
};

// A traversing block in the units of the set-point generator: increments, 1/16 increment per
// sample, 1/2048 increment per sample squared and 32768 = 33 A, limited to what the drive allows.
RefTab_st modelBlock(const TraversingBlock& block, const MotionScale& scale,
                     const BlockLimits& limits);

} // namespace vdrive
