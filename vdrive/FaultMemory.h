#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace vdrive {

// Fault codes, one bit each; the program names them "Fehler-1" ... "Fehler-512".
namespace fault {
inline constexpr std::uint16_t OverTemperature = 1;
inline constexpr std::uint16_t FollowingError = 2;
inline constexpr std::uint16_t SoftwareLimit = 4;
inline constexpr std::uint16_t MasterLost = 8;
inline constexpr std::uint16_t OverCurrent = 16;
inline constexpr std::uint16_t UnderVoltage = 32;
inline constexpr std::uint16_t OverVoltage = 64;
inline constexpr std::uint16_t EncoderFault = 128;
inline constexpr std::uint16_t MotorBlocked = 256;
inline constexpr std::uint16_t StoreChecksum = 512;

bool isFaultCode(std::uint16_t code);
} // namespace fault

// Active faults and the fault memory behind parameters 947 (the codes, oldest first) and 952
// (the index of the newest entry, 0 when the memory is empty).
class FaultMemory {
public:
    explicit FaultMemory(std::uint16_t capacity) : m_capacity(capacity) {}

    // Returns true if the fault was not active before.
    bool raise(std::uint16_t code);
    // Clears every active fault whose cause is gone; returns true when none is left.
    bool acknowledge(const std::function<bool(std::uint16_t)>& causePersists);
    void clearHistory() { m_history.clear(); }
    void reset();

    std::uint16_t active() const { return m_active; }
    bool hasActive() const { return m_active != 0; }
    std::uint16_t entry(std::uint16_t index) const; // 1-based, 0 for an empty entry
    std::uint16_t newestIndex() const { return static_cast<std::uint16_t>(m_history.size()); }

private:
    std::uint16_t m_capacity;
    std::uint16_t m_active = 0;
    std::deque<std::uint16_t> m_history;
};

} // namespace vdrive
