#include "TraceRecord.h"

TraceRecord TraceRecord::From(const PPO2& telegram, bool received, TelegramType type,
                              std::int64_t microseconds) {
    TraceRecord record;
    record.microseconds = microseconds;
    for (int i = 0; i < PPO2::kWordCount; ++i) {
        record.words[i] = static_cast<std::uint16_t>(telegram.word(i));
    }
    record.flags = static_cast<std::uint8_t>((received ? kReceived : 0) |
                                             (type == TelegramType::PPO2 ? kPPO2 : 0));
    return record;
}
