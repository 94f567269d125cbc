#include "ElfSection.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {

// ELF64 layout (System V ABI): the fields this reader needs, as offsets into the headers.
constexpr qint64 kFileHeaderSize = 64;
constexpr int kClassOffset = 4;
constexpr int kDataOffset = 5;
constexpr std::uint8_t kClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr int kSectionTableOffset = 0x28;     // e_shoff
constexpr int kSectionEntrySizeOffset = 0x3A; // e_shentsize
constexpr int kSectionCountOffset = 0x3C;     // e_shnum
constexpr int kNameTableIndexOffset = 0x3E;   // e_shstrndx

constexpr qint64 kSectionHeaderSize = 64;
constexpr int kNameOffset = 0x00;                // sh_name
constexpr int kTypeOffset = 0x04;                // sh_type
constexpr int kOffsetOffset = 0x18;              // sh_offset
constexpr int kSizeOffset = 0x20;                // sh_size
constexpr int kLinkOffset = 0x28;                // sh_link
constexpr std::uint32_t kNoBits = 8;             // SHT_NOBITS: no content in the file
constexpr std::uint16_t kExtendedIndex = 0xFFFF; // SHN_XINDEX
constexpr qint64 kMaximumNameTableSize = 1 << 20;

template <typename T> T Read(const QByteArray& bytes, qint64 offset) {
    T value{};
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value; // the platform is little-endian, as the accepted files are
}

struct SectionHeader {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
};

class ElfFile {
public:
    explicit ElfFile(const QString& path) : file_(path) {}

    std::optional<QByteArray> section(const QByteArray& sectionName, qint64 maximumSize) {
        if (!file_.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        size_ = file_.size();
        const auto header = readAt(0, kFileHeaderSize);
        if (!header ||
            !header->startsWith("\x7f"
                                "ELF") ||
            static_cast<std::uint8_t>((*header)[kClassOffset]) != kClass64 ||
            static_cast<std::uint8_t>((*header)[kDataOffset]) != kLittleEndian) {
            return std::nullopt;
        }
        tableOffset_ = Read<std::uint64_t>(*header, kSectionTableOffset);
        entrySize_ = Read<std::uint16_t>(*header, kSectionEntrySizeOffset);
        if (tableOffset_ == 0 || entrySize_ < kSectionHeaderSize) {
            return std::nullopt;
        }
        const auto first = sectionHeader(0);
        if (!first) {
            return std::nullopt;
        }
        // Files with very many sections keep the count and the name-table index in section 0.
        std::uint64_t count = Read<std::uint16_t>(*header, kSectionCountOffset);
        if (count == 0) {
            count = first->size;
        }
        std::uint64_t namesIndex = Read<std::uint16_t>(*header, kNameTableIndexOffset);
        if (namesIndex == kExtendedIndex) {
            namesIndex = first->link;
        }
        // The whole table must lie in the file (the first test keeps the product in range).
        if (count > static_cast<std::uint64_t>(size_) / entrySize_ ||
            !inFile(tableOffset_, count * entrySize_) || namesIndex >= count) {
            return std::nullopt;
        }
        const auto namesHeader = sectionHeader(namesIndex);
        if (!namesHeader || namesHeader->type == kNoBits) {
            return std::nullopt;
        }
        const auto names = content(*namesHeader, kMaximumNameTableSize);
        if (!names) {
            return std::nullopt;
        }
        for (std::uint64_t index = 1; index < count; ++index) {
            const auto candidate = sectionHeader(index);
            if (!candidate) {
                return std::nullopt;
            }
            if (nameAt(*names, candidate->name) == sectionName) {
                if (candidate->type == kNoBits) {
                    return std::nullopt;
                }
                return content(*candidate, maximumSize);
            }
        }
        return std::nullopt;
    }

private:
    bool inFile(std::uint64_t offset, std::uint64_t length) const {
        const auto size = static_cast<std::uint64_t>(size_);
        return offset <= size && length <= size - offset;
    }

    std::optional<QByteArray> readAt(std::uint64_t offset, std::uint64_t length) {
        if (!inFile(offset, length) || !file_.seek(static_cast<qint64>(offset))) {
            return std::nullopt;
        }
        QByteArray bytes = file_.read(static_cast<qint64>(length));
        if (static_cast<std::uint64_t>(bytes.size()) != length) {
            return std::nullopt;
        }
        return bytes;
    }

    std::optional<SectionHeader> sectionHeader(std::uint64_t index) {
        if (!inFile(tableOffset_, 0) || index > static_cast<std::uint64_t>(size_) / entrySize_) {
            return std::nullopt;
        }
        const auto bytes = readAt(tableOffset_ + index * entrySize_, kSectionHeaderSize);
        if (!bytes) {
            return std::nullopt;
        }
        return SectionHeader{
            Read<std::uint32_t>(*bytes, kNameOffset), Read<std::uint32_t>(*bytes, kTypeOffset),
            Read<std::uint64_t>(*bytes, kOffsetOffset), Read<std::uint64_t>(*bytes, kSizeOffset),
            Read<std::uint32_t>(*bytes, kLinkOffset)};
    }

    std::optional<QByteArray> content(const SectionHeader& header, qint64 maximumSize) {
        if (header.size > static_cast<std::uint64_t>(maximumSize)) {
            return std::nullopt;
        }
        return readAt(header.offset, header.size);
    }

    // The NUL-terminated name at offset, or an empty name when it runs off the table.
    static QByteArray nameAt(const QByteArray& names, std::uint32_t offset) {
        if (offset >= static_cast<std::uint64_t>(names.size())) {
            return {};
        }
        const qsizetype end = names.indexOf('\0', offset);
        if (end < 0) {
            return {};
        }
        return names.mid(offset, end - offset);
    }

    QFile file_;
    qint64 size_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t entrySize_ = 0;
};

} // namespace

std::optional<QByteArray> ReadElfSection(const QString& path, const QByteArray& sectionName,
                                         qint64 maximumSize) {
    return ElfFile(path).section(sectionName, maximumSize);
}
