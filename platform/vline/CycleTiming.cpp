/*
 * Estimates one poll cycle in bit times. Each polled slave adds a request and a response telegram,
 * min_TSDR and TID1, and each master in the ring adds a token pass. The total is converted to time
 * at the baud rate and then floored by Min_Slave_Interval.
 */
#include "CycleTiming.h"

#include <algorithm>
#include <cmath>

namespace vline {

std::uint32_t CycleTiming::telegramCharacters(std::size_t dataBytes) {
    // A direction with no data uses the 6-character fixed frame. For example, 4 data bytes need 9
    // + 4 = 13 characters, which is 143 bits.
    return dataBytes == 0 ? kFixedFrameLength
                          : kVariableFrameOverhead + static_cast<std::uint32_t>(dataBytes);
}

std::uint64_t CycleTiming::dataExchangeBits(const BusParameters& bus, IoLengths lengths) {
    const std::uint64_t request = kBitsPerCharacter * telegramCharacters(lengths.outputs);
    const std::uint64_t response = kBitsPerCharacter * telegramCharacters(lengths.inputs);
    return request + bus.minStationDelay + response + bus.idleTimeAfterResponse();
}

CycleTiming CycleTiming::compute(const BusParameters& bus, std::span<const IoLengths> polledSlaves,
                                 unsigned mastersInRing) {
    CycleTiming timing;
    for (const IoLengths& lengths : polledSlaves) {
        timing.frameBits += dataExchangeBits(bus, lengths);
    }
    const std::uint64_t tokenPass =
        kBitsPerCharacter * kTokenFrameLength + bus.idleTimeAfterResponse();
    // At least one token pass is counted, even when mastersInRing is 0.
    timing.frameBits += tokenPass * std::max(1u, mastersInRing);

    const double seconds = static_cast<double>(timing.frameBits) / bus.baudRate();
    timing.frameTime =
        std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
    timing.minSlaveInterval = std::chrono::microseconds(100) * bus.minSlaveInterval;
    timing.cycleTime = std::max(timing.frameTime, timing.minSlaveInterval);
    return timing;
}

} // namespace vline
