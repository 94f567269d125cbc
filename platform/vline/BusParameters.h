#pragma once

#include "Parsed.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vline {

// The DP master bus parameter set: 16-bit and 32-bit values most significant byte first, times
// in bit times unless noted.
struct BusParameters {
    // Bus_Para_Len of the set with the 32-character master name of both interface families.
    static constexpr std::size_t kStandardLength = 66;

    std::uint8_t masterAddress = 1;           // FDL_Add
    std::uint8_t baudRateCode = 6;            // Baud_rate
    std::uint16_t slotTime = 300;             // TSL
    std::uint16_t minStationDelay = 11;       // min_TSDR
    std::uint16_t maxStationDelay = 150;      // max_TSDR
    std::uint8_t quietTime = 0;               // TQUI
    std::uint8_t setupTime = 1;               // TSET
    std::uint32_t targetRotationTime = 50000; // TTR
    std::uint8_t gapUpdateFactor = 1;         // G
    std::uint8_t highestStationAddress = 126; // HSA
    std::uint8_t maxRetryLimit = 1;           // max_retry_limit
    std::uint8_t flags = 0;                   // Bp_Flag
    std::uint16_t minSlaveInterval = 1;       // Min_Slave_Interval, units of 100 µs
    std::uint16_t pollTimeout = 1000;         // Poll_Timeout, ms
    std::uint16_t dataControlTime = 100;      // Data_Control_Time, units of 10 ms
    std::vector<std::uint8_t> masterUserData; // after Master_User_Data_Len (the name)

    // Parses a complete set starting at Bus_Para_Len.
    static Parsed<BusParameters> fromBytes(std::span<const std::uint8_t> set);
    // The set as a master sends it (the inverse of fromBytes).
    std::vector<std::uint8_t> toBytes() const;

    // Bits per second of a DP baud-rate code; none for a code DP does not define.
    static std::optional<std::uint32_t> baudRateForCode(std::uint8_t code);
    std::uint32_t baudRate() const;
    std::chrono::duration<double> bitTime() const;

    // The synchronisation time every station keeps idle before a request.
    static constexpr std::uint32_t kSyncTime = 33;
    // Idle time after an acknowledgement, a response or a token: TID1.
    std::uint32_t idleTimeAfterResponse() const;
    // Idle time after a telegram that nobody acknowledges: TID2.
    std::uint32_t idleTimeAfterUnacknowledged() const;
};

} // namespace vline
