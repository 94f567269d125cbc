/*
 * Keeps named 32-bit integers in a text file: a fixed header line, one name=value line per entry,
 * then a line with the CRC-32 of all text before it as eight uppercase hex digits. load() answers
 * Missing, Corrupt or Loaded and rejects the whole file on any bad line.
 */
#include "NonVolatileStore.h"

#include "AtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <charconv>
#include <cstdio>

namespace vdrive {

namespace {

constexpr const char* kHeader = "TrelvikDriveStore 1\n";
constexpr const char* kChecksumKey = "checksum=";

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Accepts only a non-empty name, '=' and a decimal number with nothing after it: "a=5" stores 5
// under "a", while "=5", "a=" and "a=5x" fail; a repeated name keeps its last value.
bool parseLine(const std::string& line, std::map<std::string, std::int32_t>& values) {
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) {
        return false;
    }
    std::int32_t v = 0;
    const char* first = line.data() + eq + 1;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc{} || end != last) {
        return false;
    }
    values[line.substr(0, eq)] = v;
    return true;
}

} // namespace

std::uint32_t NonVolatileStore::crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the
            // polynomial is XORed in without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

NonVolatileStore::Content NonVolatileStore::load() const {
    QFile file(qtPath(m_path));
    if (!file.exists()) {
        return {Status::Missing, {}};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {Status::Corrupt, {}};
    }
    const std::string text = file.readAll().toStdString();
    // rfind takes the last "checksum=", and it must begin a line, so the checksum line is the
    // file's last line.
    const auto mark = text.rfind(kChecksumKey);
    if (text.rfind(kHeader, 0) != 0 || mark == std::string::npos ||
        (mark != 0 && text[mark - 1] != '\n')) {
        return {Status::Corrupt, {}};
    }
    const std::string body = text.substr(0, mark);
    std::string stored = text.substr(mark + std::char_traits<char>::length(kChecksumKey));
    if (!stored.empty() && stored.back() == '\n') {
        stored.pop_back();
    }
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08X", crc32(body));
    if (stored != expected) {
        return {Status::Corrupt, {}};
    }
    Content content{Status::Loaded, {}};
    std::size_t pos = std::char_traits<char>::length(kHeader);
    // The body ends with the newline before the checksum line, so every line found here is
    // terminated; an empty line has no '=' and makes the file Corrupt.
    while (pos < body.size()) {
        const auto end = body.find('\n', pos);
        if (!parseLine(body.substr(pos, end - pos), content.values)) {
            return {Status::Corrupt, {}};
        }
        pos = end + 1;
    }
    return content;
}

// Entries come out in the map's key order, so equal maps always give equal text and checksum.
bool NonVolatileStore::save(const std::map<std::string, std::int32_t>& values) const {
    std::string body = kHeader;
    for (const auto& [name, v] : values) {
        body += name + "=" + std::to_string(v) + "\n";
    }
    char checksum[9];
    std::snprintf(checksum, sizeof checksum, "%08X", crc32(body));
    const std::string text = body + kChecksumKey + checksum + "\n";

    const QString path = qtPath(m_path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    return AtomicFile::writeFile(path, QByteArray::fromStdString(text));
}

bool NonVolatileStore::erase() const {
    QFile file(qtPath(m_path));
    // A file that does not exist counts as erased.
    return !file.exists() || file.remove();
}

} // namespace vdrive
