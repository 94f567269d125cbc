/*
 * Gives the plain slave its configuration handling, taking whatever lengths its identifier bytes
 * describe, and its cyclic answer of all-zero inputs.
 */
#include "PlainSlaveDevice.h"

#include "ConfigurationIdentifiers.h"

#include <algorithm>

namespace vline {

bool PlainSlaveDevice::acceptConfiguration(std::span<const std::uint8_t> configuration) {
    const auto lengths = ConfigurationIdentifiers::lengths(configuration);
    // When the configuration cannot be read, the lengths of the previously accepted configuration
    // stay in place.
    if (!lengths) {
        return false;
    }
    inputLength_ = lengths->inputs;
    outputLength_ = lengths->outputs;
    return true;
}

void PlainSlaveDevice::exchange(std::span<const std::uint8_t>, std::span<std::uint8_t> inputs) {
    std::fill(inputs.begin(), inputs.end(), 0);
}

} // namespace vline
