#pragma once

#include <cmath>
#include <cstdint>

// The drive's controllers compute in 16.16 fixed point held in signed 32-bit integers; these
// helpers reproduce its conversions exactly.
namespace fixed_point {

// Wraps a 64-bit integer into 32 bits as the drive's two's-complement registers do.
constexpr std::int32_t Wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Whether truncating toward zero leaves the value within 32 bits.
constexpr bool FitsInt32(double x) {
    return x > -2147483649.0 && x < 2147483648.0;
}

// Truncates toward zero into 32 bits. A value outside 32 bits wraps; one outside 64 bits or not
// a number (only reachable with extreme motor data) gives 0 instead of undefined behaviour.
inline std::int32_t TruncToInt32(double x) {
    if (!(std::fabs(x) < 9.2e18)) {
        return 0;
    }
    return Wrap32(static_cast<std::int64_t>(x));
}

// x holds a 16.16 value; L is a headroom below the 16-bit limit (the limit is 32767 - L).
inline std::int32_t SaturateFixed(std::int32_t L, double x) {
    if (std::fabs(x) <= 2147483647.0 - static_cast<double>(L) * 65536.0) {
        return TruncToInt32(x);
    }
    const std::uint32_t shifted = static_cast<std::uint32_t>(L) << 16;
    return x > 0 ? static_cast<std::int32_t>(0x7FFFFFFFu - shifted)
                 : static_cast<std::int32_t>(shifted + 0x80000001u);
}

} // namespace fixed_point
