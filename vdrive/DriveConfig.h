#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace vdrive {

// Settings of one virtual drive.
struct DriveConfig {
    std::uint8_t address = 3; // its station address (parameter 213, the store's file name)
    std::uint16_t identNumber = 0x0793;
    std::int32_t resetCode;  // written to parameter 920: restart
    std::int32_t accessCode; // written to parameter 920: unlock the protected parameters
    // Time from the first sight of a parameter request to its answer; the answer comes in the
    // first cycle after it, so with 0 in the cycle after the request.
    std::chrono::milliseconds answerDelay{0};
    // The non-volatile memory; empty: the default file for the address.
    std::filesystem::path storePath;

    DriveConfig();

    // The shared codes, overridden by TRELVIK_VDRIVE_RESET_CODE and TRELVIK_VDRIVE_ACCESS_CODE
    // (decimal or 0x hexadecimal); a value that is not a 32-bit number is reported and ignored.
    static DriveConfig fromEnvironment(std::uint8_t address = 3);

    // $XDG_DATA_HOME/Trelvik/vdrive-<address>.store, or ~/.local/share/Trelvik/... without it.
    static std::filesystem::path defaultStorePath(std::uint8_t address);
};

} // namespace vdrive
