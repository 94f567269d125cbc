#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdrive {

// The command line of trelvik-vdrive: --serial PATH [--address N[,N...]] [--baud CODE], the baud
// rate as the DP baud-rate code of the other commands (0..4, 6..9). Several addresses put as many
// drives on the one line, as on a real bus.
struct SerialServeOptions {
    std::string path;
    std::vector<std::uint8_t> addresses{3};
    std::uint8_t baudRateCode = 4;
    std::uint32_t baudRate = 500'000;

    // The options, or none with the reason in `error`.
    static std::optional<SerialServeOptions> parse(const std::vector<std::string>& arguments,
                                                   std::string& error);
    static constexpr const char* kUsage =
        "usage: trelvik-vdrive --serial PATH [--address N[,N...]] [--baud 0..4|6..9]\n"
        "Serves the virtual drive as a PROFIBUS-DP slave on the serial port PATH, one drive at\n"
        "each address (0..125, default 3; --address may be given again); a PATH that does not\n"
        "exist becomes a link to a new pseudo-terminal that programs open like an adapter.\n";
};

} // namespace vdrive
