#pragma once

#include "SetupCodes.h"

#include <QString>

#include <cstdint>
#include <optional>

// The speeds the Parameter tab proposes for the reference speed (80 % of the possible speed) and
// the maximum speed, from the motor's speed limit and the axis data. The arithmetic runs in
// 32-bit floats, rounded after each step, as the drive's own tools compute it.
class SpeedProposal {
public:
    struct Axis {
        SetupCodes::AxisType type = SetupCodes::AxisType::Linear;
        int unitItem = 0;           // item of the position-unit list
        std::int32_t gearRatio = 0; // parameter 3: ratio times 10000
        std::int32_t travel = 0;    // parameter 2: travel per gear revolution times 10000
        QString timeUnit;           // "h", "min" or "s"
    };

    // The motor speed from motor parameter 569 (the position controller's output limit).
    static std::int64_t MotorSpeed(std::int32_t outputLimit);
    // The possible speed in position units per time unit; nothing for a unit item outside the
    // list. A gear ratio of 0 gives 0.
    static std::optional<float> PossibleSpeed(std::int64_t motorSpeed, const Axis& axis);

    // "P41 [100%] " and 80 % of the possible speed with its unit.
    static QString ReferenceText(float possible, const QString& unit, const QString& timeUnit);
    // The caption, a blank and the possible speed with its unit.
    static QString MaximumText(const QString& caption, float possible, const QString& unit,
                               const QString& timeUnit);
};
