#include "TriggerMask.h"

#include "NumberHelpers.h"

namespace trigger_mask {

bool Matches(const std::array<Column, kColumnCount>& columns, const PPO2& telegram,
             TelegramType type) {
    const int counted = type == TelegramType::PPO2 ? kColumnCount : 6;
    for (int c = 0; c < counted; ++c) {
        if (!columns[c].checked) {
            continue;
        }
        const qint64 wanted = ParseHexText(columns[c].text);
        const auto word = static_cast<std::uint16_t>(telegram.word(kComparedWord[c]));
        if (wanted != word) {
            return false;
        }
    }
    return true;
}

} // namespace trigger_mask
