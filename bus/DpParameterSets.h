#pragma once

#include "PPO2.h"
#include "SendFailureRules.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The PROFIBUS-DP parameter sets the program loads into the interface's master: the master's bus
// parameter set and the slave parameter set of the drive. 16-bit and 32-bit fields stand most
// significant byte first. The two interface families use slightly different sets.

inline constexpr std::size_t kBusParameterSetLength = 66;
inline constexpr std::size_t kSlaveParameterSetLength = 37;
inline constexpr std::uint16_t kDriveIdentNumber = 0x0793;

using BusParameterSet = std::array<std::uint8_t, kBusParameterSetLength>;
using SlaveParameterSet = std::array<std::uint8_t, kSlaveParameterSetLength>;

// Master address 1 at the given baud-rate code, with the family's slot time, station delays and
// master name.
BusParameterSet MakeBusParameterSet(InterfaceFamily family, int baudRateCode);

// The drive as an active DP slave with identification number 0x0793. configurationType picks the
// second configuration identifier (0xF5 for PPO2, 0xF1 for PPO1); addressTableType the telegram
// length in the address table (the ifak card counts the bytes of the telegram, the Softing card
// its own figure).
SlaveParameterSet MakeSlaveParameterSet(InterfaceFamily family, TelegramType configurationType,
                                        TelegramType addressTableType);

// The set that removes a slave from the master's list: only its length field (2).
inline constexpr std::array<std::uint8_t, 2> kEmptySlaveParameterSet{0x00, 0x00};
