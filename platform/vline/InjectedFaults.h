#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace vline {

// Faults a test injects into the answers of one slave. The line passes every answer of the
// slave through here before the master sees it.
class InjectedFaults {
public:
    // What became of one answer on its way to the master.
    struct Outcome {
        bool answered = true;                           // false: lost, the master saw no answer
        std::optional<std::vector<std::uint8_t>> image; // none: no new input image arrived
    };

    void dropAnswers(unsigned count) { droppedAnswers_ += count; }
    void delayAnswers(unsigned cycles);
    void leaveDataExchange() { leavePending_ = true; }
    void injectParameterError(std::uint16_t errorNumber) { parameterError_ = errorNumber; }
    void corruptNextTelegram() { corruptPending_ = true; }

    // True once after leaveDataExchange().
    bool takeLeaveRequest();
    // Passes the slave's answer to the master's outputs through the pending faults.
    Outcome process(std::span<const std::uint8_t> outputs, std::vector<std::uint8_t> answer);

private:
    using PkwWords = std::array<std::uint8_t, 8>;

    void replaceParameterAnswer(std::span<const std::uint8_t> outputs,
                                std::vector<std::uint8_t>& image);

    unsigned droppedAnswers_ = 0;
    unsigned delayCycles_ = 0;
    std::deque<std::vector<std::uint8_t>> delayed_;
    bool leavePending_ = false;
    bool corruptPending_ = false;
    std::optional<std::uint16_t> parameterError_;
    // The request whose answers are being replaced by the error, while it stands.
    std::optional<PkwWords> failingRequest_;
    std::uint16_t failingErrorNumber_ = 0;
    std::optional<PkwWords> previousRequest_;
};

} // namespace vline
