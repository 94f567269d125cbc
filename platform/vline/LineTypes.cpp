/*
 * Turns the line's coded values into checked or readable form. A master-mode byte becomes a
 * MasterMode only when it is one of the four defined codes, and a LineResult becomes a short
 * English message for reports.
 */
#include "LineTypes.h"

namespace vline {

std::optional<MasterMode> masterModeFromCode(std::uint8_t code) {
    // Any byte other than 0x00, 0x40, 0x80 or 0xC0 gives none; e.g. 0x41 is rejected.
    switch (code) {
    case static_cast<std::uint8_t>(MasterMode::Offline):
    case static_cast<std::uint8_t>(MasterMode::Stop):
    case static_cast<std::uint8_t>(MasterMode::Clear):
    case static_cast<std::uint8_t>(MasterMode::Operate):
        return static_cast<MasterMode>(code);
    default:
        return std::nullopt;
    }
}

std::string_view describe(LineResult result) {
    switch (result) {
    case LineResult::Ok:
        return "done";
    case LineResult::InvalidAddress:
        return "not a usable station address";
    case LineResult::AddressInUse:
        return "another station already uses that address";
    case LineResult::InvalidParameterSet:
        return "the parameter set is not valid";
    case LineResult::NoBusParameters:
        return "the master has no bus parameters";
    case LineResult::NotConfigured:
        return "no slave parameters are loaded for that address";
    case LineResult::OutOfRange:
        return "the data reach beyond the slave's process data";
    case LineResult::NoStation:
        return "no station at that address";
    case LineResult::NotInFastMode:
        return "only a line in fast mode runs cycles on request";
    }
    // Reached only by a value outside the enumerators, such as one cast from a raw byte.
    return "unknown result";
}

} // namespace vline
