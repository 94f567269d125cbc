/*
 * Holds the drive's stored parameter values in a map keyed by parameter number and index, except
 * parameter 20, whose reads and writes go to one of the traversing blocks picked by its element 1.
 * Defaults come from the parameter table, by scope. persistentValues turns the values into dotted
 * names, and restore parses such names back. restore checks each entry against the table's limits
 * and access before calling set, because set itself checks nothing.
 */
#include "ParameterValues.h"

#include "ParameterTable.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vdrive {

namespace {

// Values a command or the drive's state sets; isPersistent leaves them out of saving and
// restoring, alongside the read-only ones.
bool isCommandOrState(std::uint16_t number, std::uint16_t index) {
    switch (number) {
    case pnu::ActualPosition:
    case pnu::AccessCode:
    case pnu::LoadDefaults:
    case pnu::SaveParameters:
    case pnu::FaultIndex:
        return true;
    case pnu::MotorParameters:
        return index == motor_index::ReferencingCommand;
    default:
        return false;
    }
}

// Splits a dotted name into its numbers, so "20.4.2" gives {20, 4, 2}. Any part that is not a
// non-negative number, an empty part, a trailing dot as in "17.", or an empty name gives an empty
// result, which restore treats as unknown.
std::vector<int> splitNumbers(const std::string& name) {
    std::vector<int> parts;
    const char* p = name.data();
    const char* end = p + name.size();
    while (p < end) {
        int v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec != std::errc{} || v < 0) {
            return {};
        }
        parts.push_back(v);
        if (next == end) {
            break;
        }
        if (*next != '.') {
            return {};
        }
        p = next + 1;
        if (p == end) {
            return {};
        }
    }
    return parts;
}

} // namespace

ParameterValues::ParameterValues() {
    loadDefaults(Scope::All);
}

void ParameterValues::loadDefaults(Scope scope) {
    for (const ParameterInfo& parameter : parameterTable()) {
        const bool motor = parameter.number == pnu::MotorParameters;
        // Setup skips parameter 300, Motor takes only parameter 300, and All takes every
        // parameter.
        if ((scope == Scope::Setup && motor) || (scope == Scope::Motor && !motor)) {
            continue;
        }
        for (const ValueInfo& value : parameter.values) {
            m_values[key(parameter.number, value.index)] = value.defaultValue;
        }
        // Loading parameter 20 also resets all blocks to their defaults and selects block 1 again.
        if (parameter.number == pnu::BlockTable) {
            for (int n = 1; n <= kBlockCount; ++n) {
                m_blocks[n - 1] = defaultBlock(n);
            }
            m_selectedBlock = 1;
        }
    }
}

std::int32_t ParameterValues::get(std::uint16_t number, std::uint16_t index) const {
    if (number == pnu::BlockTable) {
        // Element 1 is the block selection; any other element is read from the currently selected
        // block.
        return index == element::BlockSelection ? m_selectedBlock
                                                : block(m_selectedBlock).value(index);
    }
    const auto it = m_values.find(key(number, index));
    // A number and index not in the map reads as 0.
    return it == m_values.end() ? 0 : it->second;
}

void ParameterValues::set(std::uint16_t number, std::uint16_t index, std::int32_t value) {
    if (number == pnu::BlockTable) {
        if (index == element::BlockSelection) {
            // The selection is clamped, so writing 0 selects block 1 and writing 25 selects block
            // 20.
            m_selectedBlock = std::clamp(value, 1, kBlockCount);
        } else {
            m_blocks[m_selectedBlock - 1].setValue(index, value);
        }
        return;
    }
    // Creates the entry if it is absent; no access or limit check is done here.
    m_values[key(number, index)] = value;
}

std::optional<PkwError> ParameterValues::checkWrite(const ValueInfo& value, std::int32_t newValue,
                                                    bool unlocked) {
    // The checks run in a fixed order: read-only first, then protection, then min/max, then the
    // allowed list. A value inside min..max that is not in a non-empty allowed list is still
    // OutOfLimits.
    if (value.access == Access::ReadOnly) {
        return PkwError::ReadOnly;
    }
    if (value.access == Access::Protected && !unlocked) {
        return PkwError::NoPermission;
    }
    if (newValue < value.min || newValue > value.max) {
        return PkwError::OutOfLimits;
    }
    if (!value.allowed.empty() &&
        std::find(value.allowed.begin(), value.allowed.end(), newValue) == value.allowed.end()) {
        return PkwError::OutOfLimits;
    }
    return std::nullopt;
}

const TraversingBlock& ParameterValues::block(int number) const {
    // An out-of-range number is clamped to the first or last block rather than rejected.
    return m_blocks[std::clamp(number, 1, kBlockCount) - 1];
}

bool ParameterValues::isPersistent(const ParameterInfo& parameter, const ValueInfo& value) {
    return value.access != Access::ReadOnly && !isCommandOrState(parameter.number, value.index);
}

std::map<std::string, std::int32_t> ParameterValues::persistentValues() const {
    std::map<std::string, std::int32_t> out;
    for (const ParameterInfo& parameter : parameterTable()) {
        if (parameter.number == pnu::BlockTable) {
            for (int n = 1; n <= kBlockCount; ++n) {
                // Elements 2..8 of all 20 blocks are saved as "20.n.e", whatever their access. The
                // block selection is not saved.
                for (int e = 2; e <= 8; ++e) {
                    out["20." + std::to_string(n) + "." + std::to_string(e)] =
                        m_blocks[n - 1].value(e);
                }
            }
            continue;
        }
        for (const ValueInfo& value : parameter.values) {
            if (!isPersistent(parameter, value)) {
                continue;
            }
            // A scalar is named by its number alone, such as "2"; an array element is named as
            // number.index, such as "17.1".
            const std::string name =
                parameter.kind == ParameterKind::Scalar
                    ? std::to_string(parameter.number)
                    : std::to_string(parameter.number) + "." + std::to_string(value.index);
            out[name] = get(parameter.number, value.index);
        }
    }
    return out;
}

void ParameterValues::restore(const std::map<std::string, std::int32_t>& values) {
    for (const auto& [name, v] : values) {
        const std::vector<int> parts = splitNumbers(name);
        const ParameterInfo* parameter =
            parts.empty() || parts[0] > 0xFFFF ? nullptr : findParameter(parts[0]);
        if (parameter == nullptr) {
            continue;
        }
        if (parameter->number == pnu::BlockTable) {
            // A block entry needs exactly three numbers, a block in 1..kBlockCount and an element
            // in 2..8. Only the element's min/max is checked.
            const bool blockValue = parts.size() == 3 && parts[1] >= 1 && parts[1] <= kBlockCount &&
                                    parts[2] >= 2 && parts[2] <= 8;
            const ValueInfo* info = blockValue ? parameter->value(parts[2]) : nullptr;
            if (info == nullptr || v < info->min || v > info->max) {
                continue;
            }
            m_blocks[parts[1] - 1].setValue(parts[2], v);
            continue;
        }
        const bool scalar = parameter->kind == ParameterKind::Scalar;
        const std::size_t expected = scalar ? 1 : 2;
        // A scalar name needs one number and looks up index 0; an array name needs two, so
        // "300.652" looks up index 652 of parameter 300.
        const ValueInfo* info = parts.size() != expected || (!scalar && parts[1] > 0xFFFF)
                                    ? nullptr
                                    : parameter->value(scalar ? 0 : parts[1]);
        // checkWrite is called as unlocked, so protected values are restored as well.
        if (info == nullptr || !isPersistent(*parameter, *info) ||
            checkWrite(*info, v, true).has_value()) {
            continue;
        }
        set(parameter->number, info->index, v);
    }
}

} // namespace vdrive
