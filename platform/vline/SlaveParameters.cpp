/*
 * Converts a DP slave parameter set between its byte form and SlaveParameters. The byte form is a
 * 16-byte header holding the total length, Sl_Flag and Slave_Type, followed by four variable
 * parts, each led by a 16-bit length that counts itself. fromBytes rejects any set whose declared
 * length, part lengths or trailing bytes do not add up, and takes the I/O lengths from the
 * configuration. toBytes writes the same layout with zeroed reserved bytes and fills in the total
 * length last.
 */
#include "SlaveParameters.h"

#include "ByteOrder.h"
#include "ConfigurationIdentifiers.h"

#include <string>

namespace vline {

namespace {

// Sl_Flag, Slave_Type and 12 reserved bytes follow Slave_Para_Len.
constexpr std::size_t kFirstVariablePart = 16;

// Reads one variable part (its length counts its own two bytes) and moves the offset past it.
bool takePart(std::span<const std::uint8_t> set, std::size_t& offset, const char* name,
              std::size_t minimumContent, std::vector<std::uint8_t>& content, std::string& error) {
    // The two length bytes must lie inside the set before the length can be read.
    if (offset + 2 > set.size()) {
        error = std::string(name) + " is missing";
        return false;
    }
    const std::size_t length = readU16(set, offset);
    // A part fails if it is shorter than its own two bytes plus the minimum content, or if it runs
    // past the end of the set; e.g. a Prm_Data_Len of 8 fails, because the seven standard bytes
    // need 9.
    if (length < 2 + minimumContent || offset + length > set.size()) {
        error = std::string(name) + " " + std::to_string(length) + " does not fit the set";
        return false;
    }
    content.assign(set.begin() + offset + 2, set.begin() + offset + length);
    offset += length;
    return true;
}

void putPart(std::vector<std::uint8_t>& set, const std::vector<std::uint8_t>& content) {
    // The length field is reserved first and written afterwards, counting itself: five content
    // bytes give a length of 7.
    const std::size_t at = set.size();
    set.resize(at + 2);
    writeU16(set, at, static_cast<std::uint16_t>(content.size() + 2));
    set.insert(set.end(), content.begin(), content.end());
}

} // namespace

Parsed<SlaveParameters> SlaveParameters::fromBytes(std::span<const std::uint8_t> set) {
    using Result = Parsed<SlaveParameters>;
    if (set.size() < kFirstVariablePart) {
        return Result::failure("slave parameter set of " + std::to_string(set.size()) +
                               " bytes is shorter than its fixed part");
    }
    const std::size_t declared = readU16(set, 0);
    // The declared length must equal the exact size of the span, its own two bytes included.
    if (declared != set.size()) {
        return Result::failure("Slave_Para_Len " + std::to_string(declared) +
                               " does not match the " + std::to_string(set.size()) +
                               " bytes of the set");
    }
    SlaveParameters p;
    p.flags = set[2];
    p.slaveType = set[3];
    std::size_t offset = kFirstVariablePart;
    std::string error;
    // The parts come in a fixed order, each one moving the offset on for the next, and only the
    // first failure's message is kept. The configuration must hold at least one identifier byte.
    if (!takePart(set, offset, "Prm_Data_Len", kStandardParameterBytes, p.parameters, error) ||
        !takePart(set, offset, "Cfg_Data_Len", 1, p.configuration, error) ||
        !takePart(set, offset, "Add_Tab_Len", 0, p.addressTable, error) ||
        !takePart(set, offset, "Slave_User_Data_Len", 0, p.userData, error)) {
        return Result::failure(error);
    }
    if (offset != set.size()) {
        return Result::failure(std::to_string(set.size() - offset) +
                               " bytes follow the slave user data");
    }
    // The configuration must also decode into input and output lengths; if it does not, its own
    // parse error is returned.
    const auto lengths = ConfigurationIdentifiers::lengths(p.configuration);
    if (!lengths) {
        return Result::failure(lengths.error());
    }
    p.lengths = *lengths;
    return Result::success(std::move(p));
}

std::vector<std::uint8_t> SlaveParameters::toBytes() const {
    // The reserved bytes 4 to 15 stay zero, and bytes 0 and 1 receive the total length only after
    // all four parts are appended.
    std::vector<std::uint8_t> set(kFirstVariablePart, 0);
    set[2] = flags;
    set[3] = slaveType;
    putPart(set, parameters);
    putPart(set, configuration);
    putPart(set, addressTable);
    putPart(set, userData);
    writeU16(set, 0, static_cast<std::uint16_t>(set.size()));
    return set;
}

} // namespace vline
