#include "DriveConfig.h"

#include "DriveCodes.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

namespace vdrive {

namespace {

std::optional<std::int32_t> parseCode(const char* text) {
    const std::string s(text);
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(s, &used, 0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != s.size() || v < INT32_MIN || v > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

void applyOverride(const char* name, std::int32_t& code) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return;
    }
    if (const auto v = parseCode(text)) {
        code = *v;
    } else {
        std::cerr << "vdrive: " << name << "=\"" << text
                  << "\" is not a 32-bit number; the default code stays in use\n";
    }
}

} // namespace

DriveConfig::DriveConfig()
    : resetCode(drive_codes::kDefaultResetCode), accessCode(drive_codes::kDefaultAccessCode) {}

DriveConfig DriveConfig::fromEnvironment(std::uint8_t address) {
    DriveConfig config;
    config.address = address;
    applyOverride("TRELVIK_VDRIVE_RESET_CODE", config.resetCode);
    applyOverride("TRELVIK_VDRIVE_ACCESS_CODE", config.accessCode);
    config.storePath = defaultStorePath(address);
    return config;
}

std::filesystem::path DriveConfig::defaultStorePath(std::uint8_t address) {
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "Trelvik" / ("vdrive-" + std::to_string(address) + ".store");
}

} // namespace vdrive
