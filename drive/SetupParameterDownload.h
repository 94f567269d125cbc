#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class ParameterAccess;

struct ParameterWrite {
    int code;
    std::int32_t value;

    bool operator==(const ParameterWrite&) const = default;
};

// Everything the download sends, already checked and coded.
struct SetupDownloadValues {
    std::int32_t axisType = 1;
    std::int32_t travel = 0;
    std::int32_t gearRatio = 0;
    std::int32_t positionUnit = 0;
    std::int32_t timeUnit = 0;
    std::int32_t lowerLimit = 0;
    std::int32_t upperLimit = 0;
    std::int32_t referenceSpeed = 0;
    std::int32_t maximumSpeed = 0;
    std::int32_t speedP = 0;
    std::int32_t speedI = 0;
    std::int32_t positionP = 0;
    std::int32_t positionI = 0;
    std::array<std::uint8_t, 4> externalInputs{};
    std::array<std::int32_t, 4> externalOutputs{};
    std::int32_t relativeSpeedPercent = 0;
    std::int32_t operatingMode = 3;
    std::int32_t telegram = 2;
};

// The download of all setup parameters in the drive's fixed order.
std::vector<ParameterWrite> SetupDownloadSequence(const SetupDownloadValues& values);

// The extra parameters of a parameter file: section "AdiValues", keys "1" to "999" in ascending
// order, each the value of the parameter with that code. Entries that are not whole numbers are
// left out. A missing file or section gives none.
std::vector<ParameterWrite> ReadAdditionalValues(const QString& path);

// Writes the sequence with the status text before each write, then the additional values, then
// the closing text (or, when a write went unanswered, the first such code). A failed write does
// not stop the download; a cancelled one (a Stop, or a close of the communication) ends it, and
// the closing text then names the first write not sent. Returns 0 when every write was answered,
// otherwise the first failed write's result.
int DownloadSetupParameters(ParameterAccess& access, const std::vector<ParameterWrite>& sequence,
                            const std::vector<ParameterWrite>& additional);
