#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The parameter sets the adapters must send, written out byte by byte (not built by the code
// under test).
inline std::vector<std::uint8_t> ExpectedBusParameterSet(bool softing, std::uint8_t baudRate) {
    std::vector<std::uint8_t> set{0x00, 0x42, 0x01, baudRate};
    if (softing) {
        set.insert(set.end(), {0x01, 0x2C, 0x00, 0x0F, 0x00, 0x96});
    } else {
        set.insert(set.end(), {0x0F, 0xFF, 0x00, 0x16, 0x00, 0x3C});
    }
    set.insert(set.end(), {0x00, 0x37, 0x00, 0x00, 0x03, 0xE8, 0x01, 0x7E, 0x01, 0x00, 0x01, 0xF4,
                           0xFF, 0xFF, 0x01, 0x2C, 0,    0,    0,    0,    0,    0,    0x00, 0x22});
    std::string name = softing ? "Softing dp master" : "ifak system demo master";
    name.resize(32, '\0');
    set.insert(set.end(), name.begin(), name.end());
    return set;
}

inline std::vector<std::uint8_t> ExpectedSlaveParameterSet(std::uint8_t secondIdentifier,
                                                           std::uint8_t addressTableLength) {
    std::vector<std::uint8_t> set{0x00, 0x25, 0x80, 0x00};
    set.insert(set.end(), 12, 0x00);
    set.insert(set.end(), {0x00,
                           0x09,
                           0x00,
                           0x00,
                           0x00,
                           0x0B,
                           0x07,
                           0x93,
                           0x00,
                           0x00,
                           0x04,
                           0xF3,
                           secondIdentifier,
                           0x00,
                           0x06,
                           0x00,
                           addressTableLength,
                           0x00,
                           0x00,
                           0x00,
                           0x02});
    return set;
}
