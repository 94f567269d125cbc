#pragma once

#include "LineTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

class QSettings;

namespace vline {

// How the program's built-in line is set up: where the drive sits, what it identifies as and
// how the line keeps time. Every value has a default, so the line needs no configuration.
struct LineConfig {
    std::uint8_t driveAddress = 3;
    std::uint16_t identNumber = 0x0793;
    TimingMode timing = TimingMode::RealTime;
    // Milliseconds the drive takes to answer a new request of the parameter channel; the answer
    // comes one cycle after the request at the earliest.
    unsigned answerDelayMs = 0;
    static constexpr unsigned kMaxAnswerDelayMs = 60000;

    // Environment variables that override the settings.
    static constexpr const char* kAddressVariable = "TRELVIK_VDRIVE_ADDRESS";
    static constexpr const char* kIdentVariable = "TRELVIK_VDRIVE_IDENT";
    static constexpr const char* kTimingVariable = "TRELVIK_VLINE_TIMING";
    static constexpr const char* kAnswerDelayVariable = "TRELVIK_VDRIVE_ANSWER_DELAY";
    // Settings group and keys, read from the program's settings.
    static constexpr const char* kSettingsGroup = "VirtualLine";
    static constexpr const char* kAddressKey = "DriveAddress";
    static constexpr const char* kIdentKey = "IdentNumber";
    static constexpr const char* kTimingKey = "Timing";
    static constexpr const char* kAnswerDelayKey = "AnswerDelayMs";

    using Lookup = std::function<std::optional<std::string>(const char* name)>;

    // Each apply takes every value that is set; a value that does not parse is reported on
    // `warnings` with its name and the value before it is kept.
    void applyEnvironment(std::ostream& warnings);
    void applyEnvironment(const Lookup& variable, std::ostream& warnings);
    void applySettings(const QSettings& settings, std::ostream& warnings);

    // Defaults, then the program's settings (when given), then the environment.
    static LineConfig load(QSettings* settings, std::ostream& warnings);

    // Parsers for single values: decimal, or hexadecimal with 0x.
    static std::optional<std::uint8_t> parseAddress(const std::string& text);
    static std::optional<std::uint16_t> parseIdentNumber(const std::string& text);
    static std::optional<TimingMode> parseTiming(const std::string& text);
    static std::optional<unsigned> parseAnswerDelay(const std::string& text);
};

} // namespace vline
