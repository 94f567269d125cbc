#pragma once

#include <cstdint>

// Codes that the program writes into the drive's parameter 920. The drive and the program share
// these defaults; both read their own setting first and fall back to them.
namespace drive_codes {
// Restarts the drive: it leaves data exchange until the master parameterises it again.
inline constexpr std::int32_t kDefaultResetCode = 0x00005AA5;
// Unlocks the write-protected drive parameters until the drive restarts.
inline constexpr std::int32_t kDefaultAccessCode = 0x2F6B0C91;
} // namespace drive_codes
