#pragma once

#include <array>
#include <cstdint>

// The status-word (ZSW) bits the program decodes, with the key of their text in the language file.
struct StatusWordBit {
    int bit;
    std::uint16_t mask;
    const char* textKey;
};

inline constexpr std::array<StatusWordBit, 5> kStatusWordBits = {{
    {0, 0x0001, "EINSCHALTBEREIT"},    // ready to switch on
    {3, 0x0008, "STOERUNG"},           // fault present
    {6, 0x0040, "EINSCHALTSPERRE"},    // switching on inhibited
    {10, 0x0400, "Ziel_reached"},      // target position reached
    {13, 0x2000, "FAHRAUFTRAG AKTIV"}, // traversing job active
}};

namespace status_word {
inline constexpr std::uint16_t kReadyToSwitchOn = 0x0001;
inline constexpr std::uint16_t kSwitchedOn = 0x0002;
inline constexpr std::uint16_t kOperationEnabled = 0x0004;
inline constexpr std::uint16_t kFault = 0x0008;
inline constexpr std::uint16_t kSwitchingOnInhibited = 0x0040;
inline constexpr std::uint16_t kTargetReached = 0x0400;
inline constexpr std::uint16_t kTraversingJobActive = 0x2000;
} // namespace status_word

// The fault codes of the drive's fault memory (parameter 947) that have a text "Fehler-<code>".
inline constexpr std::array<int, 10> kDescribedFaultCodes = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
