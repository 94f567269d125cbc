/*
 * Maps the drive's setup-parameter codes to and from the items and texts the Parameter tab shows.
 * Unit codes live in per-axis tables whose positions match the drop-down item order of
 * PositionUnitItems and TimeUnitItems, so an item index becomes a code by indexing and turns back
 * into an item by searching. Relative speed converts between the drive's 16384-per-100 % scale and
 * whole percentages in 64-bit arithmetic.
 */
#include "SetupCodes.h"

#include <array>

namespace SetupCodes {

namespace {

constexpr std::int32_t kLinearCode = 1;
constexpr std::int32_t kRotaryCode = 12;

// Index i of each table is the code of item i of PositionUnitItems for that axis, so both tables
// must keep six entries in the same order as the item lists.
constexpr std::array<std::int8_t, 6> kLinearUnitCodes = {-1, -9, -6, -3, 0, 3};
constexpr std::array<std::int8_t, 6> kRotaryUnitCodes = {-1, 0, 79, 78, 80, 81};
// Indexed in the order of TimeUnitItems: h, min, s.
constexpr std::array<std::int32_t, 3> kTimeUnitCodes = {72, 67, 0};
// The value of parameter 41 for 100 %.
constexpr std::int64_t kFullRelativeSpeed = 16384;

const std::array<std::int8_t, 6>& UnitCodes(AxisType axis) {
    return axis == AxisType::Rotary ? kRotaryUnitCodes : kLinearUnitCodes;
}

} // namespace

std::int32_t AxisCode(AxisType axis) {
    return axis == AxisType::Rotary ? kRotaryCode : kLinearCode;
}

std::optional<AxisType> AxisFromCode(std::int32_t code) {
    if (code == kLinearCode) {
        return AxisType::Linear;
    }
    if (code == kRotaryCode) {
        return AxisType::Rotary;
    }
    return std::nullopt;
}

// Matches whole, case-sensitive texts only.
std::optional<AxisType> AxisFromText(const QString& text) {
    if (text == QStringLiteral("Linearachse") || text == QStringLiteral("linear movement")) {
        return AxisType::Linear;
    }
    if (text == QStringLiteral("Rundachse") || text == QStringLiteral("rotational movement")) {
        return AxisType::Rotary;
    }
    return std::nullopt;
}

QStringList PositionUnitItems(AxisType axis, bool afterUpload) {
    if (axis == AxisType::Rotary) {
        return {QStringLiteral("Inc"), QStringLiteral("rad"),  QStringLiteral("''"),
                QStringLiteral("'"),   QString::fromUtf8("°"), QStringLiteral("gon")};
    }
    return {afterUpload ? QStringLiteral("inc") : QStringLiteral("Inc"),
            QStringLiteral("nm"),
            QStringLiteral("um"),
            QStringLiteral("mm"),
            QStringLiteral("m"),
            QStringLiteral("km")};
}

// Out-of-range items, including -1 for a drop-down with no selection, give nothing.
std::optional<std::int8_t> PositionUnitCode(AxisType axis, int item) {
    const auto& codes = UnitCodes(axis);
    if (item < 0 || item >= static_cast<int>(codes.size())) {
        return std::nullopt;
    }
    return codes[static_cast<std::size_t>(item)];
}

std::optional<int> PositionUnitItem(AxisType axis, std::int8_t code) {
    const auto& codes = UnitCodes(axis);
    // Returns the first matching index, and the code -1 is item 0 for either axis.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

QStringList TimeUnitItems() {
    return {QStringLiteral("h"), QStringLiteral("min"), QStringLiteral("s")};
}

std::optional<std::int32_t> TimeUnitCode(int item) {
    if (item < 0 || item >= static_cast<int>(kTimeUnitCodes.size())) {
        return std::nullopt;
    }
    return kTimeUnitCodes[static_cast<std::size_t>(item)];
}

QString TimeUnitText(std::uint8_t code) {
    const QStringList items = TimeUnitItems();
    for (std::size_t i = 0; i < kTimeUnitCodes.size(); ++i) {
        if (kTimeUnitCodes[i] == code) {
            return items[static_cast<int>(i)];
        }
    }
    return QString(QChar::fromLatin1(static_cast<char>(code)));
}

QString RelativeSpeedText(std::int32_t driveValue) {
    const std::int64_t scaled = static_cast<std::int64_t>(driveValue) * 100;
    const std::int64_t half = kFullRelativeSpeed / 2;
    // Rounds half away from zero by adding half the scale to the magnitude before dividing: 8192
    // gives (819200 + 8192) / 16384 = 50, -8192 gives -50, and 16384 gives 100.
    const std::int64_t percent = scaled >= 0 ? (scaled + half) / kFullRelativeSpeed
                                             : -((-scaled + half) / kFullRelativeSpeed);
    return QString::number(percent);
}

bool RelativeSpeedAllowed(std::int64_t percent) {
    return percent >= kLowestRelativeSpeed && percent <= kHighestRelativeSpeed;
}

// Truncates: 37 % gives 606208 / 100 = 6062, which RelativeSpeedText reads back as 37.
std::int32_t RelativeSpeedForLeave(std::int32_t percent) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(percent) * kFullRelativeSpeed / 100);
}

std::int32_t RelativeSpeedForDownload(std::int32_t percent) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(percent) * 163);
}

QString FirmwareText(std::int32_t value) {
    // The version numbers come from bits 12-15, bits 8-11 and the low byte, so 0x1203 gives 1.2.3.
    const auto v = static_cast<std::uint32_t>(value);
    return QStringLiteral("VOTR Firmware %1.%2.%3")
        .arg((v >> 12) & 0xF)
        .arg((v >> 8) & 0xF)
        .arg(v & 0xFF);
}

} // namespace SetupCodes
