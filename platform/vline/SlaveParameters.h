#pragma once

#include "LineTypes.h"
#include "Parsed.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vline {

// The DP slave parameter set a master keeps per slave: Sl_Flag, Slave_Type, the parameter
// telegram, the configuration, the address table and the slave user data. Every variable part
// starts with a 16-bit length that counts itself.
struct SlaveParameters {
    // A set of this size (just a length field) removes the slave from the master's list.
    static constexpr std::size_t kEmptySetLength = 2;
    // The seven standard bytes of a parameter telegram before the user parameters.
    static constexpr std::size_t kStandardParameterBytes = 7;

    static constexpr std::uint8_t kActive = 0x80;     // Sl_Flag: the master polls this slave
    static constexpr std::uint8_t kWatchdogOn = 0x08; // Station_Status of the parameter telegram

    std::uint8_t flags = kActive;
    std::uint8_t slaveType = 0;
    std::vector<std::uint8_t> parameters;    // the parameter telegram, standard bytes first
    std::vector<std::uint8_t> configuration; // configuration identifier bytes
    std::vector<std::uint8_t> addressTable;
    std::vector<std::uint8_t> userData;
    IoLengths lengths; // from the configuration

    static bool isEmptySet(std::span<const std::uint8_t> set) {
        return set.size() == kEmptySetLength;
    }
    // Parses a complete set starting at Slave_Para_Len; the empty set is not a parameter set.
    static Parsed<SlaveParameters> fromBytes(std::span<const std::uint8_t> set);
    std::vector<std::uint8_t> toBytes() const;

    bool active() const { return (flags & kActive) != 0; }
    std::uint8_t stationStatus() const { return parameters[0]; }
    std::uint8_t watchdogFactor1() const { return parameters[1]; }
    std::uint8_t watchdogFactor2() const { return parameters[2]; }
    std::uint8_t minStationDelay() const { return parameters[3]; }
    std::uint16_t identNumber() const {
        return static_cast<std::uint16_t>(parameters[4] << 8 | parameters[5]);
    }
    std::uint8_t groupIdent() const { return parameters[6]; }
    std::span<const std::uint8_t> userParameters() const {
        return std::span(parameters).subspan(kStandardParameterBytes);
    }
};

} // namespace vline
