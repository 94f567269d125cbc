#pragma once

#include <cstdint>
#include <span>

namespace vdrive {

enum class Width { Word, DoubleWord };

// How the index of a request addresses the parameter's values.
enum class ParameterKind {
    Scalar,  // one value, the request's IND is not evaluated
    Array,   // elements 1..n, the subindex in the high byte of IND
    Indexed, // values at sparse index numbers in bits 15..4 of IND (the motor parameters)
};

enum class Access {
    Free,
    ReadOnly,
    Protected, // writable only after the access code has been written to parameter 920
};

// One value of a parameter: the single value of a scalar, one element of an array or one
// indexed value. Names are empty for the value of a scalar (the parameter's names apply).
struct ValueInfo {
    std::uint16_t index;
    const char* nameDe;
    const char* nameEn;
    Access access;
    std::int32_t min;
    std::int32_t max;
    std::int32_t defaultValue;
    // When not empty, only these values are accepted (codes rather than ranges).
    std::span<const std::int32_t> allowed = {};
};

// How the parameter appears in the parameter catalogues, whose list reads every listed value
// and writes back every one not marked read-only.
enum class CatalogueEntry {
    Listed,
    ReadOnlyInList, // writable, but a value from a parameter file must not be written back
    Hidden,         // a command or code, no value to show or keep
};

struct ParameterInfo {
    std::uint16_t number;
    ParameterKind kind;
    Width width;
    const char* nameDe;
    const char* nameEn;
    std::span<const ValueInfo> values;
    CatalogueEntry catalogue = CatalogueEntry::Listed;

    const ValueInfo* value(std::uint16_t index) const;
    bool isArray() const { return kind == ParameterKind::Array; }
};

} // namespace vdrive
