#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Which cyclic telegram master and drive exchange: PPO1 carries the parameter channel and two
// process-data words, PPO2 the parameter channel and six.
enum class TelegramType : std::uint8_t { PPO1 = 0, PPO2 = 1 };

// One cyclic telegram in host order. The same record serves both telegram types; PPO1 uses the
// first six words only.
struct PPO2 {
    std::int16_t PKE = 0;  // request/response identifier (bits 15..12) and parameter number
    std::int16_t IND = 0;  // subindex (array elements in the high byte; parameter 300: bits 15..4)
    std::int16_t PWE1 = 0; // high word of the parameter value
    std::int16_t PWE2 = 0; // low word of the value; the PKW error number in an error answer
    std::int16_t PZD1 = 0; // control word / status word
    std::int16_t PZD2 = 0;
    std::int16_t PZD3 = 0;
    std::int16_t PZD4 = 0;
    std::int16_t PZD5 = 0;
    std::int16_t PZD6 = 0;

    static constexpr int kWordCount = 10;

    std::int16_t word(int index) const;
    void setWord(int index, std::int16_t value);

    // The 32-bit parameter value (PWE1 << 16) | (PWE2 & 0xFFFF).
    std::int32_t value() const;
    void setValue(std::int32_t value);

    bool operator==(const PPO2&) const = default;
};

// Words on the bus and bytes per block for each telegram type.
int TelegramWordCount(TelegramType type);
int TelegramByteCount(TelegramType type);

// The largest block any telegram type occupies on the bus.
inline constexpr std::size_t kMaxTelegramBytes = 20;
using TelegramBlock = std::array<std::uint8_t, kMaxTelegramBytes>;

// Word i goes to bytes 2i (high) and 2i+1 (low). Bytes beyond the telegram type stay 0.
TelegramBlock SerializeTelegram(const PPO2& telegram, TelegramType type);

// The reverse; words the telegram type does not carry become 0. bytes must hold at least
// TelegramByteCount(type) bytes.
PPO2 ParseTelegram(std::span<const std::uint8_t> bytes, TelegramType type);
