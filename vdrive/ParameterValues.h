#pragma once

#include "ParameterInfo.h"
#include "ParameterTable.h"
#include "PkwError.h"
#include "TraversingBlock.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vdrive {

// The current values of the drive's parameters that are plain stored values, and the block
// table behind parameter 20. Parameters whose value the drive computes (actual position,
// temperature, status) are answered by the drive itself.
class ParameterValues {
public:
    enum class Scope { Setup, Motor, All };

    ParameterValues();

    void loadDefaults(Scope scope);

    std::int32_t get(std::uint16_t number, std::uint16_t index = 0) const;
    void set(std::uint16_t number, std::uint16_t index, std::int32_t value);

    // Access rights and limits of a write; nothing is changed.
    static std::optional<PkwError> checkWrite(const ValueInfo& value, std::int32_t newValue,
                                              bool unlocked);

    const TraversingBlock& block(int number) const; // 1..kBlockCount

    // Values that survive a restart, by name ("2", "17.1", "300.652", "20.4.2"); the values a
    // command or the drive's state sets are not among them.
    std::map<std::string, std::int32_t> persistentValues() const;
    // Takes the known names whose values pass the limits; any other entry is left out.
    void restore(const std::map<std::string, std::int32_t>& values);

private:
    static std::uint32_t key(std::uint16_t number, std::uint16_t index) {
        return (std::uint32_t{number} << 16) | index;
    }
    static bool isPersistent(const ParameterInfo& parameter, const ValueInfo& value);

    std::map<std::uint32_t, std::int32_t> m_values;
    std::array<TraversingBlock, kBlockCount> m_blocks{};
    int m_selectedBlock = 1;
};

} // namespace vdrive
