/*
 * Walks the configuration byte by byte and sums the input and output byte counts. A byte with
 * direction bits set is a whole compact identifier. Otherwise the byte heads a special identifier,
 * and its length and manufacturer bytes follow it. A truncated identifier, or a total above
 * kMaxDataBytes in either direction, fails the parse.
 */
#include "ConfigurationIdentifiers.h"

#include <string>

namespace vline {

namespace {

constexpr std::uint8_t kWordUnit = 0x40;
constexpr std::uint8_t kLengthMask = 0x0F;
constexpr std::uint8_t kDirectionMask = 0x30;
constexpr std::uint8_t kInput = 0x10;
constexpr std::uint8_t kOutput = 0x20;

// The length field holds the unit count minus one, and bit 6 selects 2-byte words. So 0x13 gives 4
// bytes and 0x53 gives 8.
std::size_t moduleBytes(std::uint8_t lengthField, std::uint8_t unitFlags) {
    return static_cast<std::size_t>(lengthField + 1) * ((unitFlags & kWordUnit) ? 2 : 1);
}

} // namespace

Parsed<IoLengths> ConfigurationIdentifiers::lengths(std::span<const std::uint8_t> configuration) {
    using Result = Parsed<IoLengths>;
    if (configuration.empty()) {
        return Result::failure("the configuration has no identifier");
    }
    IoLengths lengths;
    std::size_t i = 0;
    while (i < configuration.size()) {
        const std::uint8_t id = configuration[i++];
        const std::uint8_t direction = id & kDirectionMask;
        if (direction != 0) {
            const std::size_t bytes = moduleBytes(id & kLengthMask, id);
            // When both direction bits (0x30) are set, the module counts once as input and once as
            // output.
            if (direction & kInput) {
                lengths.inputs += bytes;
            }
            if (direction & kOutput) {
                lengths.outputs += bytes;
            }
            continue;
        }
        // Special form: bits 7..6 say which length bytes follow (output first), bits 3..0 how
        // many manufacturer bytes close the identifier.
        const bool hasOutput = (id & 0x80) != 0;
        const bool hasInput = (id & 0x40) != 0;
        const std::size_t manufacturerBytes = id & kLengthMask;
        const std::size_t needed = (hasOutput ? 1 : 0) + (hasInput ? 1 : 0) + manufacturerBytes;
        // Checked before any byte is read, so a truncated special identifier fails instead of
        // reading past the span. i has already moved past the header byte, hence i - 1 in the
        // message.
        if (i + needed > configuration.size()) {
            return Result::failure("the identifier at byte " + std::to_string(i - 1) +
                                   " runs past the end of the configuration");
        }
        if (hasOutput) {
            const std::uint8_t length = configuration[i++];
            // A length byte holds the count in its low six bits, and bit 6 again selects words.
            lengths.outputs += moduleBytes(length & 0x3F, length);
        }
        if (hasInput) {
            const std::uint8_t length = configuration[i++];
            lengths.inputs += moduleBytes(length & 0x3F, length);
        }
        // Manufacturer bytes are skipped and do not change the lengths.
        i += manufacturerBytes;
    }
    if (lengths.inputs > kMaxDataBytes || lengths.outputs > kMaxDataBytes) {
        return Result::failure("the configuration asks for " + std::to_string(lengths.inputs) +
                               " input and " + std::to_string(lengths.outputs) +
                               " output bytes, more than the " + std::to_string(kMaxDataBytes) +
                               " a DP slave may have");
    }
    return Result::success(lengths);
}

} // namespace vline
