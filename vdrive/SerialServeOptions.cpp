/*
 * Parses the serial serving options into a SerialServeOptions. Each option is followed by exactly
 * one value, and a later --serial or --baud replaces an earlier one. Repeated --address options
 * add to one shared list. --serial is required.
 */
#include "SerialServeOptions.h"

#include "BusParameters.h"
#include "LineTypes.h"

#include <algorithm>
#include <charconv>

namespace vdrive {

namespace {

std::optional<unsigned> wholeNumber(const std::string& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number, so "3x", "" and "-1" are all rejected.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The DP codes the program offers; 11 (45.45 kBd) is not one of them.
constexpr unsigned kHighestBaudRateCode = 9;

// The stations of one --address: a number or a comma-separated list of them.
bool addAddresses(const std::string& value, std::vector<std::uint8_t>& addresses,
                  std::string& error) {
    std::size_t start = 0;
    // Using <= lets a trailing or doubled comma yield an empty item, which fails; "3,5" yields "3"
    // and "5", and the loop then ends with start past the end.
    while (start <= value.size()) {
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const std::string item = value.substr(start, comma - start);
        const std::optional<unsigned> number = wholeNumber(item);
        if (!number || *number > vline::kHighestSlaveAddress) {
            error = "--address " + value + ": expected 0..125";
            return false;
        }
        // The list is shared by every --address option, so "--address 3 --address 3" is reported
        // as given twice.
        if (std::find(addresses.begin(), addresses.end(), *number) != addresses.end()) {
            error = "--address " + item + ": given twice";
            return false;
        }
        addresses.push_back(static_cast<std::uint8_t>(*number));
        start = comma + 1;
    }
    return true;
}

} // namespace

std::optional<SerialServeOptions>
SerialServeOptions::parse(const std::vector<std::string>& arguments, std::string& error) {
    SerialServeOptions options;
    std::vector<std::uint8_t> addresses;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option != "--serial" && option != "--address" && option != "--baud") {
            error = "unknown option " + option;
            return std::nullopt;
        }
        // A value must follow the option.
        if (i + 1 == arguments.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        // The number is parsed for every option but only used by --baud.
        const std::optional<unsigned> number = wholeNumber(value);
        if (option == "--serial") {
            options.path = value;
        } else if (option == "--address") {
            if (!addAddresses(value, addresses, error)) {
                return std::nullopt;
            }
        } else {
            // Codes above 9 are rejected before the lookup; a code for which baudRateForCode gives
            // no rate is rejected too.
            const auto rate =
                number && *number <= kHighestBaudRateCode
                    ? vline::BusParameters::baudRateForCode(static_cast<std::uint8_t>(*number))
                    : std::nullopt;
            if (!rate) {
                error = "--baud " + value + ": expected 0..4 or 6..9";
                return std::nullopt;
            }
            options.baudRateCode = static_cast<std::uint8_t>(*number);
            options.baudRate = *rate;
        }
    }
    if (options.path.empty()) {
        error = "--serial PATH is missing";
        return std::nullopt;
    }
    // Without any --address, options.addresses keeps its default value.
    if (!addresses.empty()) {
        options.addresses = std::move(addresses);
    }
    return options;
}

} // namespace vdrive
