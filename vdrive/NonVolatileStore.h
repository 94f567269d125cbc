#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace vdrive {

// The drive's non-volatile memory: named 32-bit values in a text file of its own, protected by
// a CRC-32 and replaced atomically (a temporary file renamed into place), so that a crash never
// leaves half a memory behind.
class NonVolatileStore {
public:
    enum class Status { Loaded, Missing, Corrupt };
    struct Content {
        Status status;
        std::map<std::string, std::int32_t> values;
    };

    explicit NonVolatileStore(std::filesystem::path path) : m_path(std::move(path)) {}

    Content load() const;
    bool save(const std::map<std::string, std::int32_t>& values) const;
    bool erase() const;
    const std::filesystem::path& path() const { return m_path; }

    static std::uint32_t crc32(const std::string& data);

private:
    std::filesystem::path m_path;
};

} // namespace vdrive
