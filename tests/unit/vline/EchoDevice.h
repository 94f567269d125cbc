#pragma once

#include "DpSlaveDevice.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A slave for the line's tests: takes PPO1 or PPO2, answers a read request of the parameter
// channel with value 1000 + parameter number, echoes the process data it receives and puts an
// exchange counter into its last input word.
class EchoDevice : public vline::DpSlaveDevice {
public:
    explicit EchoDevice(std::uint16_t identNumber = 0x0793) : identNumber_(identNumber) {}

    std::uint16_t identNumber() const override { return identNumber_; }
    bool acceptParameters(std::span<const std::uint8_t>) override { return acceptsParameters; }
    bool acceptConfiguration(std::span<const std::uint8_t> configuration) override {
        const std::vector<std::uint8_t> c(configuration.begin(), configuration.end());
        if (!acceptsConfiguration || c.size() != 2 || c[0] != 0xF3 ||
            (c[1] != 0xF5 && c[1] != 0xF1)) {
            return false;
        }
        length_ = c[1] == 0xF5 ? 20 : 12;
        return true;
    }
    std::size_t inputLength() const override { return length_; }
    std::size_t outputLength() const override { return length_; }

    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override {
        lastOutputs.assign(outputs.begin(), outputs.end());
        const unsigned count = ++exchanges;
        std::fill(inputs.begin(), inputs.end(), 0);
        const unsigned pke = outputs[0] << 8 | outputs[1];
        const unsigned requestId = pke >> 12;
        if (requestId == 1 || requestId == 6) {
            const unsigned pnu = pke & 0x0FFF;
            const unsigned value = 1000 + pnu;
            inputs[0] = static_cast<std::uint8_t>(0x10 | pnu >> 8);
            inputs[1] = static_cast<std::uint8_t>(pnu & 0xFF);
            inputs[2] = outputs[2];
            inputs[3] = outputs[3];
            inputs[6] = static_cast<std::uint8_t>(value >> 8);
            inputs[7] = static_cast<std::uint8_t>(value & 0xFF);
        }
        std::copy(outputs.begin() + 8, outputs.end() - 2, inputs.begin() + 8);
        inputs[inputs.size() - 2] = static_cast<std::uint8_t>(count >> 8);
        inputs[inputs.size() - 1] = static_cast<std::uint8_t>(count & 0xFF);
    }
    void masterCleared() override { ++clears; }
    void masterLost() override { ++losses; }
    void advance(std::chrono::microseconds elapsed) override { elapsedMicros += elapsed.count(); }
    bool takeRestartRequest() override { return restartRequested.exchange(false); }

    bool acceptsParameters = true;
    bool acceptsConfiguration = true;
    std::atomic<unsigned> exchanges{0};
    std::atomic<unsigned> clears{0};
    std::atomic<unsigned> losses{0};
    std::atomic<long long> elapsedMicros{0};
    std::atomic<bool> restartRequested{false};
    std::vector<std::uint8_t> lastOutputs;

private:
    std::uint16_t identNumber_;
    std::size_t length_ = 0;
};
