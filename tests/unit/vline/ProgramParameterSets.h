#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The parameter sets exactly as the program's two interface adapters send them, written out byte
// by byte (not through the line's own serialisers), starting at the set's length field.
namespace test_sets {

inline void appendName(std::vector<std::uint8_t>& set, const std::string& name) {
    std::vector<std::uint8_t> field(32, 0);
    std::copy(name.begin(), name.end(), field.begin());
    set.insert(set.end(), field.begin(), field.end());
}

// The ifak master's bus parameter set; the Softing one differs in TSL, the station delays and
// the name.
inline std::vector<std::uint8_t> busParameters(std::uint8_t baudRateCode, bool softing = false) {
    std::vector<std::uint8_t> set = {
        0x00,
        66,           // Bus_Para_Len
        1,            // FDL_Add
        baudRateCode, // Baud_rate
        softing ? std::uint8_t(0x01) : std::uint8_t(0x0F),
        softing ? std::uint8_t(0x2C) : std::uint8_t(0xFF), // TSL 300 or 0x0FFF
        0x00,
        softing ? std::uint8_t(15) : std::uint8_t(22), // min_TSDR
        0x00,
        softing ? std::uint8_t(150) : std::uint8_t(60), // max_TSDR
        0,                                              // TQUI
        55,                                             // TSET
        0x00,
        0x00,
        0x03,
        0xE8, // TTR 1000
        1,    // G
        126,  // HSA
        1,    // max_retry_limit
        0,    // Bp_Flag
        0x01,
        0xF4, // Min_Slave_Interval 500
        0xFF,
        0xFF, // Poll_Timeout
        0x01,
        0x2C, // Data_Control_Time 300
        0,
        0,
        0,
        0,
        0,
        0, // reserved
        0x00,
        34, // Master_User_Data_Len
    };
    appendName(set, softing ? "Softing dp master" : "ifak system demo master");
    return set;
}

// The drive's slave parameter set for PPO2 (identifiers F3 F5, 20 bytes) or PPO1 (F3 F1).
inline std::vector<std::uint8_t> driveParameters(bool ppo2, std::uint16_t identNumber = 0x0793,
                                                 std::uint8_t slaveFlag = 0x80) {
    const auto telegramLength = static_cast<std::uint8_t>(ppo2 ? 20 : 12);
    return {
        0x00,
        37,        // Slave_Para_Len
        slaveFlag, // Sl_Flag
        0,         // Slave_Type
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0, // reserved
        0x00,
        9,    // Prm_Data_Len
        0x00, // Station_Status
        0x00,
        0x00, // WD_Fact_1, WD_Fact_2
        0x0B, // min_TSDR
        static_cast<std::uint8_t>(identNumber >> 8),
        static_cast<std::uint8_t>(identNumber & 0xFF),
        0x00, // Group_Ident
        0x00,
        4, // Cfg_Data_Len
        0xF3,
        ppo2 ? std::uint8_t(0xF5) : std::uint8_t(0xF1),
        0x00,
        6, // Add_Tab_Len
        0x00,
        telegramLength,
        0x00,
        0x00,
        0x00,
        2, // Slave_User_Data_Len
    };
}

inline const std::vector<std::uint8_t> kEmptySlaveSet = {0x00, 0x00};

} // namespace test_sets
