/*
 * Turns user positions, speeds, accelerations and currents into the drive's internal units. Ensure
 * fills the parameter cache through the reader, unless SetFactors has fixed the factors.
 * ConvertPosition computes and keeps the position factor. ConvertSpeed derives its factor from the
 * kept position factor, and ConvertAccel uses the kept speed factor. So without fixed factors they
 * rely on ConvertPosition and then ConvertSpeed having run first; before that each factor is 0.
 */
#include "UnitConversion.h"

#include "FixedPoint.h"

using fixed_point::TruncToInt32;

void UnitConversion::Clear() {
    axisType_ = 0;
    p205_ = 0;
    gearRatio_ = 0;
    travel_ = 0;
    positionUnit_ = 0;
    p204_ = 0;
    timeUnit_ = 0;
}

void UnitConversion::Store(int parameter, std::int32_t raw) {
    switch (parameter) {
    case kAxisType:
        axisType_ = static_cast<std::int8_t>(raw);
        break;
    case kUnitFactor205:
        p205_ = static_cast<std::int16_t>(raw);
        break;
    case kGearRatio:
        gearRatio_ = raw;
        break;
    case kTravelPerGearRevolution:
        travel_ = raw;
        break;
    case kPositionUnit:
        positionUnit_ = static_cast<std::int8_t>(raw);
        break;
    case kUnitFactor204:
        p204_ = static_cast<std::int8_t>(raw);
        break;
    case kTimeUnit:
        timeUnit_ = static_cast<std::uint8_t>(raw);
        break;
    default:
        break;
    }
}

std::int32_t UnitConversion::Cached(int parameter) const {
    switch (parameter) {
    case kAxisType:
        return axisType_;
    case kUnitFactor205:
        return p205_;
    case kGearRatio:
        return gearRatio_;
    case kTravelPerGearRevolution:
        return travel_;
    case kPositionUnit:
        return positionUnit_;
    case kUnitFactor204:
        return p204_;
    case kTimeUnit:
        return timeUnit_;
    default:
        return 0;
    }
}

void UnitConversion::SetFactors(std::int32_t positionFactor, float speedFactor) {
    positionFactor_ = positionFactor;
    speedFactor_ = speedFactor;
    factorsFixed_ = true;
}

// Reads nothing once the factors are fixed. A parameter with a nonzero cached value is skipped.
// One the drive answers with 0 is stored as 0, passes this call, and is asked for again on the
// next call.
bool UnitConversion::Ensure(std::initializer_list<int> parameters) {
    outOfRange_ = false;
    if (factorsFixed_) {
        return true;
    }
    for (const int parameter : parameters) {
        if (Cached(parameter) != 0) {
            continue;
        }
        if (!reader_) {
            error_ = "Drive parameter " + std::to_string(parameter) +
                     " is not known yet: connect to the drive first.";
            return false;
        }
        const ParameterRead read = reader_(parameter);
        if (!read.answered) {
            // A failed read stores nothing, so the next start asks the drive again.
            error_ = read.message;
            return false;
        }
        Store(parameter, read.value);
    }
    return true;
}

std::int32_t UnitConversion::SamplesPerTimeUnit(std::uint8_t timeUnit) {
    switch (timeUnit) {
    case 'C': // minutes
        return 120000;
    case 'H': // hours
        return 2000 * 3600;
    default: // seconds
        return 2000;
    }
}

// Clears the error text, so a range failure shows only through OutOfRange(), not through a message
// left by an earlier read. The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
std::optional<std::int32_t> UnitConversion::InRange(double value) {
    outOfRange_ = !fixed_point::FitsInt32(value);
    if (outOfRange_) {
        error_.clear();
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> UnitConversion::ConvertPosition(std::int32_t v) {
    if (!Ensure({kAxisType, kUnitFactor205, kGearRatio, kTravelPerGearRevolution, kPositionUnit,
                 kUnitFactor204})) {
        return std::nullopt;
    }
    if (!factorsFixed_) {
        positionFactor_ = ComputePositionFactor();
    }
    // The product is formed in 64 bits, so only InRange decides the range: v = 3000 with a factor
    // of 1000000 gives 3e9 and no value.
    return InRange(std::int64_t{v} * positionFactor_);
}

std::int32_t UnitConversion::ComputePositionFactor() const {
    // An axis type other than 1 or 12, or a unit not listed, keeps x at 1.
    float x = 1.0f;
    if (axisType_ == 1) { // linear axis: powers of ten of the metre
        switch (positionUnit_) {
        case 6:
            x = 1e9f;
            break;
        case 3:
            x = 1e6f;
            break;
        case 0:
            x = 1000;
            break;
        case -6:
            x = 0.001f;
            break;
        case -9:
            x = 1e-6f;
            break;
        default:
            x = 1;
            break;
        }
    } else if (axisType_ == 12) { // rotary axis: minutes, seconds, degrees, grads
        switch (positionUnit_) {
        case 78:
            x = 21600;
            break;
        case 79:
            x = 1296000;
            break;
        case 80:
            x = 360;
            break;
        case 81:
            x = 400;
            break;
        default:
            break;
        }
    }
    // Example: a linear axis in unit 0 (x = 1000), with 204 and 205 both 1, gear ratio 4 and
    // travel 2000, gives 1000 × 4 / 2000 = 2.
    const float f1 = static_cast<float>(p204_ * x);
    const float f2 = static_cast<float>(p205_ * f1);
    // The product is exact in long double (31 + 24 bits) and so rounded to float only once.
    const float f3 = static_cast<float>(static_cast<long double>(gearRatio_) * f2);
    // A travel the drive answered as 0 stays 0 in the cache; it gives a factor of 0 instead of a
    // division by zero.
    return travel_ == 0 ? 0
                        : TruncToInt32(static_cast<double>(static_cast<long double>(f3) / travel_));
}

std::optional<std::int32_t> UnitConversion::ConvertSpeed(std::int32_t v) {
    if (!Ensure({kAxisType, kPositionUnit, kTimeUnit})) {
        return std::nullopt;
    }
    if (!factorsFixed_) {
        // Example: a position factor of 4000 in seconds gives 4000 / 2000 = 2, and v = 100 then
        // gives 2 × 100 × 16 = 3200.
        speedFactor_ = static_cast<float>(positionFactor_ / SamplesPerTimeUnit(timeUnit_));
    }
    return InRange(speedFactor_ * static_cast<float>(v) * 16);
}

std::optional<std::int32_t> UnitConversion::ConvertAccel(std::int32_t v) {
    if (!Ensure({kTimeUnit})) {
        return std::nullopt;
    }
    // Only the time unit is read here; the speed factor is whatever ConvertSpeed last set or
    // SetFactors fixed.
    const double ratio = static_cast<double>(speedFactor_) / SamplesPerTimeUnit(timeUnit_);
    const float x = static_cast<float>(v * ratio * 16 * 128);
    // Rounds half away from zero before truncating (2.5 gives 3, -2.5 gives -3), then narrows to
    // 16 bits. No range check applies here.
    return static_cast<std::int16_t>(TruncToInt32(v >= 0 ? x + 0.5 : x - 0.5));
}

std::int32_t UnitConversion::ConvertCurrent(std::int32_t milliamperes) {
    // Example: 16500 mA gives 16500 × 32768 / 1000 / 33 = 16384. The product is taken in 64 bits.
    const float x = static_cast<float>(std::int64_t{milliamperes} * 32768 * 0.001 * (1.0 / 33));
    return static_cast<std::int16_t>(TruncToInt32(x + 0.5));
}
