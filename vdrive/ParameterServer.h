#pragma once

#include "ParameterInfo.h"
#include "PkwError.h"

#include <cstdint>
#include <optional>

namespace vdrive {

// One addressed value: the parameter and the element or index the request named.
struct ParameterRef {
    const ParameterInfo* parameter;
    const ValueInfo* value;
};

struct AccessResult {
    std::optional<PkwError> error;
    std::int32_t value = 0;

    static AccessResult failed(PkwError e) { return {e, 0}; }
    static AccessResult ok(std::int32_t v) { return {std::nullopt, v}; }
};

// What the parameter channel asks of the drive once a request has been decoded and its
// parameter, index and data type have been checked.
class ParameterServer {
public:
    virtual ~ParameterServer() = default;
    virtual AccessResult readValue(const ParameterRef& ref) = 0;
    // persist: the request asked to store the value in the non-volatile memory as well.
    virtual AccessResult writeValue(const ParameterRef& ref, std::int32_t value, bool persist) = 0;
};

} // namespace vdrive
