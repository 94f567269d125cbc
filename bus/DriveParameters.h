#pragma once

// The drive's parameter numbers that the program reads and writes by name. Array elements of the
// controller gains are addressed as number * 100 + subindex.
namespace drive_parameter {

inline constexpr int kAxisType = 1;
inline constexpr int kLowerSoftwareLimit = 6;
inline constexpr int kUpperSoftwareLimit = 7;
inline constexpr int kTargetPosition = 39;
inline constexpr int kActualPosition = 40;
inline constexpr int kRelativeSpeed = 41;
// Measured values; subindex 1 is the temperature.
inline constexpr int kMeasuredValues = 47;
inline constexpr int kTemperatureIndex = 1;
inline constexpr int kMotorParameters = 300;
inline constexpr int kOperatingMode = 700;
inline constexpr int kNodeNumber = 918;
inline constexpr int kReset = 920;
inline constexpr int kSlaveTelegram = 922;
inline constexpr int kLoadDefaults = 970;
inline constexpr int kFaultMemory = 947;
inline constexpr int kFaultNumber = 952;
inline constexpr int kWarnings = 953;
inline constexpr int kSaveToMemory = 971;

inline constexpr int kSpeedControllerP = 1701;
inline constexpr int kSpeedControllerI = 1702;
inline constexpr int kPositionControllerP = 1801;
inline constexpr int kPositionControllerI = 1802;

// A write with code 0 carries no parameter request: one exchange of the process data.
inline constexpr int kNoParameter = 0;

} // namespace drive_parameter
