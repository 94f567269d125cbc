#pragma once

#include <cstdint>

namespace vdrive {

// Error numbers of a parameter answer with response identifier 7 (carried in PWE2).
enum class PkwError : std::uint16_t {
    UnknownParameter = 0,
    ReadOnly = 1,
    OutOfLimits = 2,
    WrongSubindex = 3,
    NotAnArray = 4,
    WrongDataType = 5,
    DescriptionNotChangeable = 7,
    NoDescription = 9,
    NoPermission = 11,
    WrongPassword = 12,
    NoTextArray = 15,
    OperatingState = 17,
    Other = 18,
};

} // namespace vdrive
