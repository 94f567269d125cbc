#pragma once

#include <array>
#include <cstdint>
#include <optional>

class ParameterAccess;

// The setup parameters as the drive answered them; a value stays empty when its read got no
// answer or the upload stopped before it.
struct UploadedSetup {
    std::optional<std::int32_t> targetPosition;                 // 39
    std::optional<std::int32_t> relativeSpeed;                  // 41, 16384 = 100 %
    std::optional<std::int32_t> actualPosition;                 // 40
    std::optional<std::int32_t> lowerLimit;                     // 6
    std::optional<std::int32_t> upperLimit;                     // 7
    std::optional<std::int32_t> positionP;                      // 18 index 1
    std::optional<std::int32_t> positionI;                      // 18 index 2
    std::optional<std::int32_t> speedP;                         // 17 index 1
    std::optional<std::int32_t> speedI;                         // 17 index 2
    std::optional<std::int32_t> axisType;                       // 1
    std::optional<std::int32_t> travel;                         // 2
    std::optional<std::int32_t> gearRatio;                      // 3
    std::optional<std::int32_t> positionUnit;                   // 4
    std::optional<std::int32_t> timeUnit;                       // 5
    std::optional<std::int32_t> referenceSpeed;                 // 8
    std::optional<std::int32_t> maximumSpeed;                   // 10
    std::optional<std::int32_t> nodeNumber;                     // 918
    std::optional<std::int32_t> telegram;                       // 922
    std::optional<std::int32_t> operatingMode;                  // 700
    std::array<std::optional<std::int32_t>, 4> externalInputs;  // 31 index 1-4
    std::array<std::optional<std::int32_t>, 4> externalOutputs; // 32 index 1-4
    std::optional<std::int32_t> firmware;                       // 964 index 3
};

// Reads all setup parameters in the drive's upload order, after the status text that announces
// it. Returns 0 when every read was answered; 999 as soon as the user cancels a time-out box (no
// further reads); otherwise the first failed read's result, after the remaining reads.
int UploadSetupParameters(ParameterAccess& access, UploadedSetup& setup);
