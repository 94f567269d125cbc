/*
 * Turns the motor's speed limit and the axis data into proposed reference and maximum speeds and
 * their display texts. MotorSpeed gives the motor speed. PossibleSpeed scales that speed by gear
 * ratio, travel, unit factor and time unit. The two text functions then format the result.
 */
#include "SpeedProposal.h"

#include <array>
#include <cmath>

namespace {

// One factor per item of the position-unit list, with one table for each axis type; the unit item
// indexes the table directly.
constexpr std::array<float, 6> kRotaryFactors = {16384.0f, 6.283184f, 1296000.0f,
                                                 21600.0f, 360.0f,    400.0f};
constexpr std::array<float, 6> kLinearFactors = {16384.0f, 1000000.0f, 1000.0f,
                                                 1.0f,     0.001f,     0.000001f};

// The speed without its fraction, as a whole number however large it is.
QString Whole(double value) {
    // Format 'f' with 0 decimals keeps large speeds out of exponent notation.
    return QString::number(std::trunc(value), 'f', 0);
}

QString PerTime(const QString& unit, const QString& timeUnit) {
    return unit + QLatin1Char('/') + timeUnit;
}

} // namespace

// Integer arithmetic in 64 bits, truncated: an output limit of 0 gives 32768 * 1000 / 262144 =
// 125.
std::int64_t SpeedProposal::MotorSpeed(std::int32_t outputLimit) {
    return (32768 - static_cast<std::int64_t>(outputLimit)) * 1000 / 262144;
}

std::optional<float> SpeedProposal::PossibleSpeed(std::int64_t motorSpeed, const Axis& axis) {
    const auto& factors =
        axis.type == SetupCodes::AxisType::Rotary ? kRotaryFactors : kLinearFactors;
    // The unit item is checked before the gear ratio, so an item outside the list gives nothing
    // even when the gear ratio is 0.
    if (axis.unitItem < 0 || axis.unitItem >= static_cast<int>(factors.size())) {
        return std::nullopt;
    }
    const float factor = factors[static_cast<std::size_t>(axis.unitItem)];
    if (axis.gearRatio == 0) {
        return 0.0f;
    }
    // Both parameters hold the value times 10000, so a gear ratio of 10000 divides by 1.0.
    // Example, rotary, unit item 4, "min": 125 / 1.0 = 125, times 360 = 45000, times 60 = 2700000.
    auto s = static_cast<float>(static_cast<double>(motorSpeed) / (axis.gearRatio * 0.0001));
    if (axis.type == SetupCodes::AxisType::Linear) {
        s = static_cast<float>(s * (axis.travel * 0.0001));
    }
    s = static_cast<float>(s * static_cast<double>(factor));
    // Any time unit other than "h" or "min", such as "s", leaves the speed unchanged.
    if (axis.timeUnit == QStringLiteral("h")) {
        s = static_cast<float>(s * 3600.0);
    } else if (axis.timeUnit == QStringLiteral("min")) {
        s = static_cast<float>(s * 60.0);
    }
    return s;
}

QString SpeedProposal::ReferenceText(float possible, const QString& unit, const QString& timeUnit) {
    // The 80 % is taken in double before truncation: a possible speed of 2700000 gives 2160000.
    return QStringLiteral("P41 [100%] ") + Whole(possible * 0.8) + PerTime(unit, timeUnit);
}

QString SpeedProposal::MaximumText(const QString& caption, float possible, const QString& unit,
                                   const QString& timeUnit) {
    return caption + QLatin1Char(' ') + Whole(possible) + PerTime(unit, timeUnit);
}
