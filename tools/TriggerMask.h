#pragma once

#include "PPO2.h"

#include <QString>

#include <array>

// The trigger mask's test: each of the ten columns compares the hexadecimal text of its edit with
// one word of the telegram while its box is checked. Columns 3 and 4 compare with w3 and w2 (the
// captions follow the trace heading, the comparison the word order); columns 7 to 10 count only
// with PPO2. A text that is not a hexadecimal number matches nothing; with no column checked,
// every telegram matches.
namespace trigger_mask {

struct Column {
    QString text;
    bool checked = false;
};

inline constexpr int kColumnCount = 10;
inline constexpr std::array<int, kColumnCount> kComparedWord = {0, 1, 3, 2, 4, 5, 6, 7, 8, 9};

bool Matches(const std::array<Column, kColumnCount>& columns, const PPO2& telegram,
             TelegramType type);

} // namespace trigger_mask
