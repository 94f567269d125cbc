#pragma once

#include "PPO2.h"

#include <array>
#include <cstdint>

// One recorded telegram as it went over the line: the ten words as unsigned values, when it was
// recorded and which way it went. Kept to 32 bytes, so a million of them fit in 32 MB.
struct TraceRecord {
    enum Flag : std::uint8_t {
        kReceived = 0x01, // received from the drive; otherwise sent to it
        kPPO2 = 0x02,     // recorded while PPO2 was selected: ten words, otherwise six
    };

    std::int64_t microseconds = 0; // since the trace was last cleared
    std::array<std::uint16_t, PPO2::kWordCount> words{};
    std::uint8_t flags = 0;

    bool received() const { return flags & kReceived; }
    bool ppo2() const { return flags & kPPO2; }
    int wordCount() const { return ppo2() ? PPO2::kWordCount : 6; }

    static TraceRecord From(const PPO2& telegram, bool received, TelegramType type,
                            std::int64_t microseconds);
};

static_assert(sizeof(TraceRecord) <= 32);
