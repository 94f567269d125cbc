/*
 * Parses block-table cells as numbers and converts up to 20 rows into the drive's units through a
 * UnitConversion, with English and German messages that name the failing cell. Cells are read row
 * by row in column order, and the position cell starts a new block that the later columns fill in.
 * The scan stops at the first empty cell, at a cell that is not a number or leaves 32 bits, or at
 * a value the unit conversion cannot give.
 */
#include "BlockList.h"

#include "FixedPoint.h"

#include <charconv>
#include <cmath>

using fixed_point::FitsInt32;
using fixed_point::TruncToInt32;

namespace {

// The block table's column headings, as it shows them in German and in English.
constexpr std::array<std::string_view, 7> kColumnNames{
    "Position", "Zeit", "Modus", "Geschwindigkeit", "Beschleunigung", "Bremsung", "Strom"};
// Shares its indexes with kColumnNames, so one column number picks the heading in both languages.
constexpr std::array<std::string_view, 7> kEnglishColumnNames{
    "Position", "Time", "Mode", "Speed", "Acceleration", "Deceleration", "Current"};
constexpr std::size_t kTimeColumn = 1;

// row is 0-based and shown plus one: row 2, column 3, cell "x" gives: Block 3, column "Speed": "x"
// is not a number.
SimulationMessage CellMessage(std::size_t row, std::size_t column, const std::string& cell,
                              const char* englishProblem, const char* germanProblem) {
    const std::string quoted = "\"" + cell + "\" ";
    return {"Block " + std::to_string(row + 1) + ", column \"" +
                std::string(kEnglishColumnNames[column]) + "\": " + quoted + englishProblem,
            "Satz " + std::to_string(row + 1) + ", Spalte \"" + std::string(kColumnNames[column]) +
                "\": " + quoted + germanProblem};
}

} // namespace

// Trims blanks and tabs and drops one leading '+', which from_chars does not accept; the rest must
// parse entirely to a finite number. " +12.5 " gives 12.5, while "12a", "inf" and an empty or
// blank text give nothing.
std::optional<double> ParseNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    // find_last_not_of cannot fail here, since a non-blank character was found above.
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
    // Rows after the 20th are ignored.
    for (std::size_t r = 0; r < rows.size() && r < 20; ++r) {
        for (std::size_t column = 0; column < kColumnNames.size(); ++column) {
            const std::string& cell = rows[r][column];
            if (cell.find_first_not_of(" \t") == std::string::npos) {
                // Only an empty position in the first row sets firstBlockEmpty; an empty cell
                // anywhere else ends the scan without a message, and a block already made for that
                // row keeps zero in its unread cells.
                list.firstBlockEmpty = r == 0 && column == 0;
                return list;
            }
            const auto fail = [&](SimulationMessage error) {
                list.failed = true;
                list.error = std::move(error);
                list.failedRow = r;
                return list;
            };
            const std::optional<double> value = ParseNumber(cell);
            if (!value) {
                return fail(CellMessage(r, column, cell, "is not a number.", "ist keine Zahl."));
            }
            // Time is kept as a double, so only the other columns must fit 32 bits before they are
            // truncated toward zero.
            if (column != kTimeColumn && !FitsInt32(*value)) {
                return fail(CellMessage(r, column, cell, "lies outside the 32-bit range.",
                                        "liegt ausserhalb des 32-Bit-Bereichs."));
            }
            const std::int32_t whole = TruncToInt32(*value);
            std::optional<std::int32_t> converted;
            switch (column) {
            case 0:
                // Only the position column makes a block, so the later columns' blocks.back()
                // always has a block: an empty position returns before any other column of that
                // row is read.
                list.blocks.emplace_back();
                converted = units.ConvertPosition(whole);
                if (converted) {
                    list.blocks.back().position = *converted;
                }
                break;
            case 1:
                // Time, mode and current use continue and skip the conversion check below, since
                // none of them can fail.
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
            // The unit conversion either reports an out-of-range result, which gets a message
            // naming the cell, or gives its own error text, used for both languages. A block made
            // for the failing row stays in the list.
            if (!converted) {
                return fail(units.OutOfRange()
                                ? CellMessage(r, column, cell,
                                              "gives a value outside the drive's 32-bit range.",
                                              "ergibt einen Wert ausserhalb des 32-Bit-Bereichs "
                                              "des Antriebs.")
                                : SimulationMessage{units.Error(), units.Error()});
            }
        }
    }
    return list;
}
