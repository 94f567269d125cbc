#pragma once

#include "DpSlaveDevice.h"

#include <cstdint>

namespace vline {

// A slave with nothing behind it: any identification number, accepts any parameters and any
// configuration it can read, and answers zeros. Stands in for the other stations of a line.
class PlainSlaveDevice : public DpSlaveDevice {
public:
    explicit PlainSlaveDevice(std::uint16_t identNumber) : identNumber_(identNumber) {}

    std::uint16_t identNumber() const override { return identNumber_; }
    bool acceptParameters(std::span<const std::uint8_t>) override { return true; }
    bool acceptConfiguration(std::span<const std::uint8_t> configuration) override;
    std::size_t inputLength() const override { return inputLength_; }
    std::size_t outputLength() const override { return outputLength_; }
    void exchange(std::span<const std::uint8_t>, std::span<std::uint8_t> inputs) override;
    void masterCleared() override {}
    void masterLost() override {}
    void advance(std::chrono::microseconds) override {}
    bool takeRestartRequest() override { return false; }

private:
    std::uint16_t identNumber_;
    std::size_t inputLength_ = 0;
    std::size_t outputLength_ = 0;
};

} // namespace vline
