/*
 * Converts the DP master bus parameter set between its byte form and the BusParameters fields, and
 * derives line timing from it. fromBytes checks both length fields before it reads any field, then
 * validates the baud-rate code, the addresses and the station delays. toBytes writes the same
 * offsets back and recomputes both lengths from masterUserData. baudRateForCode maps the code byte
 * to bits per second. The idle-time methods combine kSyncTime, TSET and TQUI with a station delay.
 */
#include "BusParameters.h"

#include "ByteOrder.h"

#include <algorithm>

namespace vline {

namespace {
// Offsets inside the set, which begins with Bus_Para_Len.
constexpr std::size_t kFixedPart = 32; // up to and including the reserved bytes
constexpr std::size_t kUserDataLenOffset = 32;
} // namespace

Parsed<BusParameters> BusParameters::fromBytes(std::span<const std::uint8_t> set) {
    using Result = Parsed<BusParameters>;
    // 34 bytes, the fixed part plus the user-data length field, is the shortest set whose fields
    // can all be read.
    if (set.size() < kFixedPart + 2) {
        return Result::failure("bus parameter set of " + std::to_string(set.size()) +
                               " bytes is shorter than its fixed part");
    }
    const std::size_t declared = readU16(set, 0);
    if (declared != set.size()) {
        return Result::failure("Bus_Para_Len " + std::to_string(declared) + " does not match the " +
                               std::to_string(set.size()) + " bytes of the set");
    }
    const std::size_t userLength = readU16(set, kUserDataLenOffset);
    // For the standard 66-byte set, Master_User_Data_Len must be 34, which leaves 32 bytes of user
    // data. A value below 2 would not even cover its own field.
    if (userLength < 2 || kFixedPart + userLength != set.size()) {
        return Result::failure("Master_User_Data_Len " + std::to_string(userLength) +
                               " does not fit the set");
    }

    BusParameters p;
    p.masterAddress = set[2];
    p.baudRateCode = set[3];
    p.slotTime = readU16(set, 4);
    p.minStationDelay = readU16(set, 6);
    p.maxStationDelay = readU16(set, 8);
    p.quietTime = set[10];
    p.setupTime = set[11];
    p.targetRotationTime = readU32(set, 12);
    p.gapUpdateFactor = set[16];
    p.highestStationAddress = set[17];
    p.maxRetryLimit = set[18];
    p.flags = set[19];
    p.minSlaveInterval = readU16(set, 20);
    p.pollTimeout = readU16(set, 22);
    p.dataControlTime = readU16(set, 24);
    // The user data start after the length field, at offset 34. A declared length of 2 leaves them
    // empty.
    p.masterUserData.assign(set.begin() + kUserDataLenOffset + 2, set.end());

    // Codes that have no case in baudRateForCode, such as 5 or 10, fail here.
    if (!baudRateForCode(p.baudRateCode)) {
        return Result::failure("baud-rate code " + std::to_string(p.baudRateCode) +
                               " is not a DP baud rate");
    }
    if (p.masterAddress > 125) {
        return Result::failure("master address " + std::to_string(p.masterAddress) +
                               " is not a station address 0 to 125");
    }
    if (p.highestStationAddress > 126) {
        return Result::failure("HSA " + std::to_string(p.highestStationAddress) + " is above 126");
    }
    if (p.minStationDelay > p.maxStationDelay) {
        return Result::failure("min_TSDR " + std::to_string(p.minStationDelay) +
                               " is above max_TSDR " + std::to_string(p.maxStationDelay));
    }
    return Result::success(std::move(p));
}

std::vector<std::uint8_t> BusParameters::toBytes() const {
    // The vector is zero-filled, so the reserved bytes 26 to 31 stay zero. With 32 bytes of user
    // data the set is 66 bytes, which is kStandardLength.
    std::vector<std::uint8_t> set(kFixedPart + 2 + masterUserData.size(), 0);
    writeU16(set, 0, static_cast<std::uint16_t>(set.size()));
    set[2] = masterAddress;
    set[3] = baudRateCode;
    writeU16(set, 4, slotTime);
    writeU16(set, 6, minStationDelay);
    writeU16(set, 8, maxStationDelay);
    set[10] = quietTime;
    set[11] = setupTime;
    writeU32(set, 12, targetRotationTime);
    set[16] = gapUpdateFactor;
    set[17] = highestStationAddress;
    set[18] = maxRetryLimit;
    set[19] = flags;
    writeU16(set, 20, minSlaveInterval);
    writeU16(set, 22, pollTimeout);
    writeU16(set, 24, dataControlTime);
    // The data size plus two, so that 32 plus this value equals the set size, as fromBytes
    // requires.
    writeU16(set, kUserDataLenOffset, static_cast<std::uint16_t>(masterUserData.size() + 2));
    std::copy(masterUserData.begin(), masterUserData.end(), set.begin() + kUserDataLenOffset + 2);
    return set;
}

std::optional<std::uint32_t> BusParameters::baudRateForCode(std::uint8_t code) {
    switch (code) {
    case 0:
        return 9'600;
    case 1:
        return 19'200;
    case 2:
        return 93'750;
    case 3:
        return 187'500;
    case 4:
        return 500'000;
    case 6:
        return 1'500'000;
    case 7:
        return 3'000'000;
    case 8:
        return 6'000'000;
    case 9:
        return 12'000'000;
    case 11:
        return 45'450;
    default:
        return std::nullopt;
    }
}

std::uint32_t BusParameters::baudRate() const {
    // An unknown code falls back to 1.5 Mbit/s, the rate of the default code 6.
    return baudRateForCode(baudRateCode).value_or(1'500'000);
}

std::chrono::duration<double> BusParameters::bitTime() const {
    return std::chrono::duration<double>(1.0 / baudRate());
}

std::uint32_t BusParameters::idleTimeAfterResponse() const {
    // With the defaults TSET 1 and TQUI 0, the margin is 2 + 2 + 0 = 4, so TID1 is max(33 + 4, 11)
    // = 37 bit times.
    const std::uint32_t safetyMargin = 2u + 2u * setupTime + quietTime;
    return std::max<std::uint32_t>(kSyncTime + safetyMargin, minStationDelay);
}

std::uint32_t BusParameters::idleTimeAfterUnacknowledged() const {
    const std::uint32_t safetyMargin = 2u + 2u * setupTime + quietTime;
    // Uses the same margin as TID1 but is bounded below by max_TSDR instead. With the defaults
    // this gives max(37, 150) = 150 bit times.
    return std::max<std::uint32_t>(kSyncTime + safetyMargin, maxStationDelay);
}

} // namespace vline
