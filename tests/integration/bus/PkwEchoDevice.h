#pragma once

#include "PlainSlaveDevice.h"

#include <cstdint>
#include <map>
#include <vector>

// A slave that answers every parameter request at once and keeps every output block that reached
// it, so a test sees the exact bytes on the line. Reads answer the last value written to the same
// parameter and index; errorNumber, when set, answers every request with that PKW error.
class PkwEchoDevice : public vline::PlainSlaveDevice {
public:
    PkwEchoDevice() : PlainSlaveDevice(0x0793) {}

    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override;

    // Every output block that differed from the one before.
    std::vector<std::vector<std::uint8_t>> received;
    std::map<std::pair<int, int>, std::int32_t> values;
};
