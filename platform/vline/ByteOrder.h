/*
 * Big-endian accessors over byte spans. The 32-bit forms split the value into two 16-bit halves
 * and put the high half at the lower offset.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vline {

// DP parameter sets and PKW words carry multi-byte values most significant byte first.
inline std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // For example, the bytes 0x01 0x2C read as 0x012C, which is 300.
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

inline std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(readU16(bytes, offset)) << 16 | readU16(bytes, offset + 2);
}

inline void writeU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    // There is no bounds check, so the caller must keep offset + 1 inside the span.
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

inline void writeU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    writeU16(bytes, offset, static_cast<std::uint16_t>(value >> 16));
    writeU16(bytes, offset + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

} // namespace vline
