#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// One read of a drive parameter for the conversions: the value, or why there is none.
struct ParameterRead {
    bool answered = false;
    std::int32_t value = 0;
    std::string message; // set when not answered
};
using ParameterReader = std::function<ParameterRead(int parameter)>;

// Converts the user's units into the drive's internal units with the drive's axis, gearing and
// unit parameters. Each parameter is read once and cached; a 0 in the cache means "not known",
// so only a value the drive really answered is kept.
class UnitConversion {
public:
    // The drive parameters the conversions use.
    static constexpr int kAxisType = 1;
    static constexpr int kTravelPerGearRevolution = 2;
    static constexpr int kGearRatio = 3;
    static constexpr int kPositionUnit = 4;
    static constexpr int kTimeUnit = 5;
    static constexpr int kUnitFactor204 = 204;
    static constexpr int kUnitFactor205 = 205;

    // Without a reader, a parameter not yet known fails the conversion.
    void SetReader(ParameterReader reader) { reader_ = std::move(reader); }
    // Forgets every cached parameter.
    void Clear();
    // Stores a value as the drive answers it: parameters 1, 4 and 204 are its low byte (signed),
    // 5 its low byte (unsigned), 205 its low word, 2 and 3 the whole 32 bits.
    void Store(int parameter, std::int32_t raw);
    std::int32_t Cached(int parameter) const;

    // Each returns nothing when a parameter it needs could not be read (Error() says why) or,
    // for positions and speeds, when the result does not fit the drive's 32 bits (OutOfRange()).
    std::optional<std::int32_t> ConvertPosition(std::int32_t v);
    std::optional<std::int32_t> ConvertSpeed(std::int32_t v);
    std::optional<std::int32_t> ConvertAccel(std::int32_t v);
    static std::int32_t ConvertCurrent(std::int32_t milliamperes);

    // Samples of 0.5 ms per user time unit (seconds, minutes or hours).
    static std::int32_t SamplesPerTimeUnit(std::uint8_t timeUnit);

    std::int32_t PositionFactor() const { return positionFactor_; }
    float SpeedFactor() const { return speedFactor_; }
    // Fixes the factors, for inputs that give them instead of the drive's parameters: nothing
    // is read then, and a time unit not stored counts as seconds.
    void SetFactors(std::int32_t positionFactor, float speedFactor);
    const std::string& Error() const { return error_; }
    bool OutOfRange() const { return outOfRange_; }

private:
    bool Ensure(std::initializer_list<int> parameters);
    std::int32_t ComputePositionFactor() const;
    // The value truncated toward zero, or nothing when that leaves 32 bits.
    std::optional<std::int32_t> InRange(double value);

    ParameterReader reader_;
    std::int8_t axisType_ = 0;
    std::int16_t p205_ = 0;
    std::int32_t gearRatio_ = 0;
    std::int32_t travel_ = 0;
    std::int8_t positionUnit_ = 0;
    std::int8_t p204_ = 0;
    std::uint8_t timeUnit_ = 0;
    std::int32_t positionFactor_ = 0;
    float speedFactor_ = 0;
    bool factorsFixed_ = false;
    bool outOfRange_ = false;
    std::string error_;
};
