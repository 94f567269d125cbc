#include "BlockList.h"

#include "FixedPoint.h"

#include <charconv>
#include <cmath>

using fixed_point::TruncToInt32;

namespace {

constexpr std::array<std::string_view, 7> kColumnNames{
    "Position", "Zeit", "Mode", "Geschwindigkeit", "Beschleunigung", "Bremsung", "Strom"};

} // namespace

std::optional<double> ParseNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

BlockList BuildBlockList(const std::vector<BlockRow>& rows, UnitConversion& units) {
    BlockList list;
    for (std::size_t r = 0; r < rows.size() && r < 20; ++r) {
        for (std::size_t column = 0; column < kColumnNames.size(); ++column) {
            const std::string& cell = rows[r][column];
            if (cell.find_first_not_of(" \t") == std::string::npos) {
                list.firstBlockEmpty = r == 0 && column == 0;
                return list;
            }
            const std::optional<double> value = ParseNumber(cell);
            if (!value) {
                list.failed = true;
                list.error = "Block " + std::to_string(r + 1) + ", column \"" +
                             std::string(kColumnNames[column]) + "\": \"" + cell +
                             "\" is not a number.";
                return list;
            }
            const std::int32_t whole = TruncToInt32(*value);
            std::optional<std::int32_t> converted;
            switch (column) {
            case 0:
                list.blocks.emplace_back();
                converted = units.ConvertPosition(whole);
                if (converted) {
                    list.blocks.back().position = *converted;
                }
                break;
            case 1:
                list.blocks.back().time = *value;
                continue;
            case 2:
                list.blocks.back().mode = whole;
                continue;
            case 3:
                converted = units.ConvertSpeed(whole);
                if (converted) {
                    list.blocks.back().speed = *converted;
                }
                break;
            case 4:
            case 5:
                converted = units.ConvertAccel(whole);
                if (converted) {
                    (column == 4 ? list.blocks.back().acceleration
                                 : list.blocks.back().deceleration) = *converted;
                }
                break;
            default:
                list.blocks.back().current = UnitConversion::ConvertCurrent(whole);
                continue;
            }
            if (!converted) {
                list.failed = true;
                list.error = units.Error();
                return list;
            }
        }
    }
    return list;
}
