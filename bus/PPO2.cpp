#include "PPO2.h"

#include <cassert>

namespace {
std::int16_t PPO2::*const kWords[PPO2::kWordCount] = {
    &PPO2::PKE,  &PPO2::IND,  &PPO2::PWE1, &PPO2::PWE2, &PPO2::PZD1,
    &PPO2::PZD2, &PPO2::PZD3, &PPO2::PZD4, &PPO2::PZD5, &PPO2::PZD6};
} // namespace

std::int16_t PPO2::word(int index) const {
    assert(index >= 0 && index < kWordCount);
    return this->*kWords[index];
}

void PPO2::setWord(int index, std::int16_t value) {
    assert(index >= 0 && index < kWordCount);
    this->*kWords[index] = value;
}

std::int32_t PPO2::value() const {
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(PWE1)) << 16) |
        static_cast<std::uint16_t>(PWE2));
}

void PPO2::setValue(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    PWE1 = static_cast<std::int16_t>(bits >> 16);
    PWE2 = static_cast<std::int16_t>(bits & 0xFFFF);
}

int TelegramWordCount(TelegramType type) {
    return type == TelegramType::PPO1 ? 6 : 10;
}

int TelegramByteCount(TelegramType type) {
    return 2 * TelegramWordCount(type);
}

TelegramBlock SerializeTelegram(const PPO2& telegram, TelegramType type) {
    TelegramBlock block{};
    for (int i = 0; i < TelegramWordCount(type); ++i) {
        const auto word = static_cast<std::uint16_t>(telegram.word(i));
        block[2 * i] = static_cast<std::uint8_t>(word >> 8);
        block[2 * i + 1] = static_cast<std::uint8_t>(word & 0xFF);
    }
    return block;
}

PPO2 ParseTelegram(std::span<const std::uint8_t> bytes, TelegramType type) {
    PPO2 telegram;
    const int words = TelegramWordCount(type);
    assert(bytes.size() >= static_cast<std::size_t>(2 * words));
    for (int i = 0; i < words; ++i) {
        telegram.setWord(i, static_cast<std::int16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    }
    return telegram;
}
