#pragma once

#include "LineTypes.h"
#include "Parsed.h"

#include <cstdint>
#include <span>

namespace vline {

// Reads the cyclic data lengths out of DP configuration identifier bytes, in the compact form
// (one byte per module) and the special form (length bytes and manufacturer bytes follow).
class ConfigurationIdentifiers {
public:
    // DP carries at most this many bytes of cyclic data per slave in each direction.
    static constexpr std::size_t kMaxDataBytes = 244;

    // Fails for malformed identifiers and for lengths beyond kMaxDataBytes.
    static Parsed<IoLengths> lengths(std::span<const std::uint8_t> configuration);
};

} // namespace vline
