#pragma once

#include <cstdint>

namespace vdrive {

class ParameterValues;

// The drive's time base is the sample of 0.5 ms. Positions are kept in the user's position
// units; speeds in units per sample and accelerations in units per sample squared.
inline constexpr double kSampleSeconds = 0.0005;
inline constexpr double kSamplesPerSecond = 2000.0;

// Conversions between the user's units (parameters 1 to 5, 8, 10, 204, 205) and the drive's.
struct MotionScale {
    double samplesPerTimeUnit = kSamplesPerSecond;
    double incrementsPerUnit = 1.0; // encoder increments per position unit
    double incrementsPerRevolution = 16384.0;
    double referenceSpeed = 1.0; // units per sample, 100 % of parameter 41 and PZD4
    double maximumSpeed = 1.0;   // units per sample

    static MotionScale from(const ParameterValues& values);

    double speed(std::int32_t unitsPerTimeUnit) const {
        return unitsPerTimeUnit / samplesPerTimeUnit;
    }
    double acceleration(std::int32_t unitsPerTimeUnitSquared) const {
        return unitsPerTimeUnitSquared / (samplesPerTimeUnit * samplesPerTimeUnit);
    }
    // A block acceleration of 0 stands for the smallest acceleration the set-point generator
    // knows: one of its internal units, 1/2048 increment per sample squared.
    double smallestAcceleration() const { return 1.0 / (2048.0 * incrementsPerUnit); }
    double motorRevolutionsPerSecond(double unitsPerSample) const {
        return unitsPerSample * kSamplesPerSecond * incrementsPerUnit / incrementsPerRevolution;
    }
};

} // namespace vdrive
