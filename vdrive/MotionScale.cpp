#include "MotionScale.h"

#include "ParameterTable.h"
#include "ParameterValues.h"

#include <algorithm>

namespace vdrive {

namespace {

constexpr std::int32_t kLinearAxis = 1;
constexpr std::int32_t kRotaryAxis = 12;

// The unit's factor in the position factor: millimetres per unit on a linear axis, units per
// full circle on a rotary axis.
double unitFactor(std::int32_t axisType, std::int32_t unitCode) {
    if (axisType == kLinearAxis) {
        switch (unitCode) {
        case 6:
            return 1e9;
        case 3:
            return 1e6;
        case 0:
            return 1000.0;
        case -3:
            return 1.0;
        case -6:
            return 0.001;
        case -9:
            return 1e-6;
        default:
            return 1.0;
        }
    }
    if (axisType == kRotaryAxis) {
        switch (unitCode) {
        case 78:
            return 21600.0;
        case 79:
            return 1296000.0;
        case 80:
            return 360.0;
        case 81:
            return 400.0;
        default:
            return 1.0;
        }
    }
    return 1.0;
}

double secondsPerTimeUnit(std::int32_t code) {
    switch (code) {
    case 67:
        return 60.0; // 'C': minutes
    case 72:
        return 3600.0; // 'H': hours
    default:
        return 1.0;
    }
}

} // namespace

MotionScale MotionScale::from(const ParameterValues& values) {
    MotionScale s;
    s.samplesPerTimeUnit = kSamplesPerSecond * secondsPerTimeUnit(values.get(pnu::TimeUnit));
    // Increments per position unit: encoder factor, increments per revolution, unit factor and
    // gear ratio (x 10000) over the travel per gear revolution (x 10000).
    const double x = unitFactor(values.get(pnu::AxisType), values.get(pnu::PositionUnit));
    const double travel = std::max(1, values.get(pnu::TravelPerGearRevolution));
    s.incrementsPerRevolution = std::max(1, values.get(pnu::EncoderIncrements));
    s.incrementsPerUnit = values.get(pnu::EncoderFactor) * x * s.incrementsPerRevolution *
                          values.get(pnu::GearRatio) / travel;
    if (!(s.incrementsPerUnit > 1e-9)) {
        s.incrementsPerUnit = 1e-9;
    }
    s.referenceSpeed = s.speed(values.get(pnu::ReferenceSpeed));
    s.maximumSpeed = s.speed(values.get(pnu::MaximumSpeed));
    return s;
}

} // namespace vdrive
