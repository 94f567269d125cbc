#pragma once

#include "ParameterInfo.h"

#include <cstdint>
#include <span>

namespace vdrive {

// Parameter numbers with behaviour of their own in the drive.
namespace pnu {
inline constexpr std::uint16_t AxisType = 1;
inline constexpr std::uint16_t TravelPerGearRevolution = 2;
inline constexpr std::uint16_t GearRatio = 3;
inline constexpr std::uint16_t PositionUnit = 4;
inline constexpr std::uint16_t TimeUnit = 5;
inline constexpr std::uint16_t LowerSoftwareLimit = 6;
inline constexpr std::uint16_t UpperSoftwareLimit = 7;
inline constexpr std::uint16_t ReferenceSpeed = 8;
inline constexpr std::uint16_t MaximumSpeed = 10;
inline constexpr std::uint16_t BlockTable = 20;
inline constexpr std::uint16_t CamPosition = 21;
inline constexpr std::uint16_t FollowingErrorLimit = 28;
inline constexpr std::uint16_t PositioningWindow = 29;
inline constexpr std::uint16_t InputFunctions = 31;
inline constexpr std::uint16_t OutputMasks = 32;
inline constexpr std::uint16_t Referencing = 33;
inline constexpr std::uint16_t Limits = 34;
inline constexpr std::uint16_t TargetPosition = 39;
inline constexpr std::uint16_t ActualPosition = 40;
inline constexpr std::uint16_t RelativeSpeed = 41;
inline constexpr std::uint16_t FollowingErrorWarning = 42;
inline constexpr std::uint16_t TemperatureWarning = 45;
inline constexpr std::uint16_t MeasuredValues = 47;
inline constexpr std::uint16_t ForcedOutputs = 60;
inline constexpr std::uint16_t MotorType = 200;
inline constexpr std::uint16_t RatedCurrent = 201;
inline constexpr std::uint16_t EncoderFactor = 204;
inline constexpr std::uint16_t EncoderIncrements = 205;
inline constexpr std::uint16_t OperatingHours = 209;
inline constexpr std::uint16_t ActiveAddress = 213;
inline constexpr std::uint16_t SaveCount = 214;
inline constexpr std::uint16_t ActiveTelegram = 215;
inline constexpr std::uint16_t MotorParameters = 300;
inline constexpr std::uint16_t OperatingMode = 700;
inline constexpr std::uint16_t ActiveTarget = 701;
inline constexpr std::uint16_t NodeNumber = 918;
inline constexpr std::uint16_t AccessCode = 920;
inline constexpr std::uint16_t TelegramSelection = 922;
inline constexpr std::uint16_t FaultMemory = 947;
inline constexpr std::uint16_t FaultIndex = 952;
inline constexpr std::uint16_t Warnings = 953;
inline constexpr std::uint16_t DeviceIdentification = 964;
inline constexpr std::uint16_t ControlWord = 967;
inline constexpr std::uint16_t StatusWord = 968;
inline constexpr std::uint16_t LoadDefaults = 970;
inline constexpr std::uint16_t SaveParameters = 971;
} // namespace pnu

// Indexes of parameter 300 with behaviour of their own.
namespace motor_index {
inline constexpr std::uint16_t MaxTemperature = 652;
inline constexpr std::uint16_t ReferencingCommand = 653;
inline constexpr std::uint16_t I2tLimit = 656;
inline constexpr std::uint16_t FetProtectionTime = 658;
} // namespace motor_index

// Elements of the array parameters used by the drive itself.
namespace element {
inline constexpr std::uint16_t BlockSelection = 1; // of parameter 20; 2..8 are the block's values
inline constexpr std::uint16_t ReferenceCoordinate = 5;   // of parameter 33
inline constexpr std::uint16_t CurrentLimit = 1;          // of parameter 34
inline constexpr std::uint16_t MaxAcceleration = 2;       // of parameter 34
inline constexpr std::uint16_t QuickStopDeceleration = 3; // of parameter 34
inline constexpr std::uint16_t MotorTemperature = 1;      // of parameter 47
inline constexpr std::uint16_t StageTemperature = 2;
inline constexpr std::uint16_t DcLinkVoltage = 3;
inline constexpr std::uint16_t MotorCurrent = 4;
inline constexpr std::uint16_t OperatingHoursElement = 5;
} // namespace element

inline constexpr int kBlockCount = 20;
inline constexpr std::uint16_t kFaultMemorySize = 8;

// The drive's parameter table, ascending by number: the one description of every parameter,
// from which the parameter catalogues are generated.
std::span<const ParameterInfo> parameterTable();

const ParameterInfo* findParameter(std::uint16_t number);

} // namespace vdrive
