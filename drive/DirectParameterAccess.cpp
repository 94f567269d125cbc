#include "DirectParameterAccess.h"

#include <cmath>
#include <limits>

namespace direct_access {

std::int32_t AnswerValue(const PPO2& answer) {
    const int identifier = static_cast<std::uint16_t>(answer.PKE) >> 12;
    if (identifier == 1 || identifier == 4) {
        return answer.PWE2;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint16_t>(answer.PWE1) << 16 | static_cast<std::uint16_t>(answer.PWE2)));
}

std::optional<std::int32_t> TypedValue(const QString& text) {
    bool ok = false;
    const double value = std::trunc(text.trimmed().toDouble(&ok));
    if (!ok || !std::isfinite(value) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace direct_access
