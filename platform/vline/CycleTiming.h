#pragma once

#include "BusParameters.h"
#include "LineTypes.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace vline {

// How long one poll cycle of the master lasts on a real line with the given bus parameters.
struct CycleTiming {
    // Characters are 11 bits: start, 8 data, even parity, stop.
    static constexpr std::uint32_t kBitsPerCharacter = 11;
    // SD2 frame around the data: SD2, LE, LEr, SD2, DA, SA, FC, FCS, ED.
    static constexpr std::uint32_t kVariableFrameOverhead = 9;
    // SD1 frame, used when there are no data: SD1, DA, SA, FC, FCS, ED.
    static constexpr std::uint32_t kFixedFrameLength = 6;
    // SD4 token frame: SD4, DA, SA.
    static constexpr std::uint32_t kTokenFrameLength = 3;

    std::uint64_t frameBits = 0;           // bit times of telegrams, delays and idle times
    std::chrono::nanoseconds frameTime{0}; // frameBits at the line's baud rate
    std::chrono::nanoseconds minSlaveInterval{0};
    std::chrono::nanoseconds cycleTime{0}; // the larger of the two: what the line runs at

    // One data-exchange request and response per polled slave, each followed by TID1, the
    // slave answering after min_TSDR, plus one token pass per master in the ring.
    static CycleTiming compute(const BusParameters& bus, std::span<const IoLengths> polledSlaves,
                               unsigned mastersInRing);
    static std::uint64_t dataExchangeBits(const BusParameters& bus, IoLengths lengths);
    static std::uint32_t telegramCharacters(std::size_t dataBytes);
};

} // namespace vline
