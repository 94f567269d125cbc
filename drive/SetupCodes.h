#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// How the drive codes its setup parameters and how the Parameter tab shows them: axis type,
// position and time units, operating mode, relative speed and the firmware version.
namespace SetupCodes {

enum class AxisType { Linear, Rotary };

// Parameter 1: 1 linear axis, 12 rotary axis.
std::int32_t AxisCode(AxisType axis);
std::optional<AxisType> AxisFromCode(std::int32_t code);
// The axis type an item text of the axis drop-down stands for, in either language.
std::optional<AxisType> AxisFromText(const QString& text);

// The items of the position-unit drop-down. After an upload a linear axis shows "inc" instead of
// "Inc" as its first item.
QStringList PositionUnitItems(AxisType axis, bool afterUpload = false);
// Parameter 4: the signed 8-bit unit code of an item; nothing for an item outside the list.
std::optional<std::int8_t> PositionUnitCode(AxisType axis, int item);
// The item of a unit code; nothing for a code the axis type does not know.
std::optional<int> PositionUnitItem(AxisType axis, std::int8_t code);

// Parameter 5: "h" 72, "min" 67, "s" 0.
QStringList TimeUnitItems();
std::optional<std::int32_t> TimeUnitCode(int item);
// The text of a time-unit code: the item it selects, or for an unknown code the code as a single
// character.
QString TimeUnitText(std::uint8_t code);

// Parameter 700: 1 speed control, 2 external set-points, 3 positioning.
inline constexpr std::int32_t kSpeedControl = 1;
inline constexpr std::int32_t kExternalSetPoints = 2;
inline constexpr std::int32_t kPositioning = 3;

// Parameter 41 holds the relative speed with 16384 for 100 %. The text is the nearest whole
// percentage, so a value written from a percentage reads back as that percentage.
QString RelativeSpeedText(std::int32_t driveValue);
// The percentages the drive takes: 0 up to the largest whose value fits its 32767.
inline constexpr std::int32_t kLowestRelativeSpeed = 0;
inline constexpr std::int32_t kHighestRelativeSpeed = 199;
bool RelativeSpeedAllowed(std::int64_t percent);
std::int32_t RelativeSpeedForLeave(std::int32_t percent);
// The full download scales the percentage by 163, so 100 % travels as 16300.
std::int32_t RelativeSpeedForDownload(std::int32_t percent);

// Parameter 964 index 3: "VOTR Firmware " and the three version numbers.
QString FirmwareText(std::int32_t value);

} // namespace SetupCodes
