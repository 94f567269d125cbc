#pragma once

#include <cstdint>

// Bits of the control word STW that the program sets in the outgoing telegram.
namespace control_word {

inline constexpr std::uint16_t kOff1 = 0x0001;
inline constexpr std::uint16_t kOff2 = 0x0002;
inline constexpr std::uint16_t kOff3 = 0x0004;
inline constexpr std::uint16_t kEnableOperation = 0x0010;
inline constexpr std::uint16_t kNoIntermediateStop = 0x0020;
inline constexpr std::uint16_t kNewSetPoint = 0x0040;
inline constexpr std::uint16_t kAcknowledge = 0x0080;
inline constexpr std::uint16_t kJogPositive = 0x0100;
inline constexpr std::uint16_t kJogNegative = 0x0200;
inline constexpr std::uint16_t kReference = 0x0800;

// The word right after connecting: bits 0 to 5, 10 and 14. With bit 6 it is the word that starts
// the next traversing task.
inline constexpr std::uint16_t kConnected = 0x443F;
inline constexpr std::uint16_t kConnectedWithNewSetPoint = 0x447F;

// A new target while "START" is selected: the word alternates between the two base words, so the
// drive sees an edge of bit 6 whatever other bits were set before.
constexpr std::uint16_t AfterNewTarget(std::uint16_t word) {
    return word == kConnectedWithNewSetPoint ? kConnected : kConnectedWithNewSetPoint;
}

constexpr std::int16_t Set(std::int16_t word, std::uint16_t bits) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) | bits);
}

constexpr std::int16_t Clear(std::int16_t word, std::uint16_t bits) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) & ~bits);
}

constexpr std::int16_t Toggle(std::int16_t word, std::uint16_t bits) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word) ^ bits);
}

} // namespace control_word
