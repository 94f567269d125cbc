/*
 * Checks that TVersionInformation reads back the version block embedded in this test program,
 * reads the running executable when given a missing or empty path, and gives empty texts for files
 * without a readable block. Texts turns a reader into the list of all its field texts, so each
 * check compares every field at once. DamagedExecutable loads the running program's bytes and
 * finds the section holding the block by walking the 64-bit ELF section table. Each damage case
 * bends one header field or the block itself, writes the copy to a temporary file and reads it
 * back.
 */
#include "ExecutableFolder.h"
#include "TVersionInformation.h"
#include "VersionBlock.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

// kEmbedded must list these same ten texts in the same order. The last text is split into two
// literals because a \x escape takes every hex digit that follows, and the next letter is a hex
// digit.
TRELVIK_VERSION_BLOCK("Feldrun Electric AG", "Test program", "1.2.3.4", "services_test",
                      "\xC2\xA9 Feldrun Electric AG", "", "services_test", "Trelvik Test", "1.2",
                      "Gr\xC3\xBC\xC3\x9F"
                      "e aus dem Test");

namespace {

// The non-ASCII texts are built with fromUtf8 from the same bytes as the macro arguments. The
// comparison holds only if the reader decodes the block's bytes as UTF-8 too.
const QStringList kEmbedded = {"Feldrun Electric AG",
                               "Test program",
                               "1.2.3.4",
                               "services_test",
                               QString::fromUtf8("\xC2\xA9 Feldrun Electric AG"),
                               "",
                               "services_test",
                               "Trelvik Test",
                               "1.2",
                               QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                                 "e aus dem Test")};

// Walks indices 0 to kFieldCount - 1. A field that is missing, extra or out of order then shows as
// a difference between two lists.
QStringList Texts(const TVersionInformation& info) {
    QStringList texts;
    for (int i = 0; i < TVersionInformation::kFieldCount; ++i) {
        texts.append(info.text(i));
    }
    return texts;
}

// Gives an empty array when the file cannot be opened, so a later check fails instead of reading
// from a missing file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(VersionInformationTest, ReadsTheEmbeddedBlockBack) {
    // On Linux /proc/self/exe is a link to the running binary, and symLinkTarget turns it into a
    // real file path.
    const QString self = QFile::symLinkTarget("/proc/self/exe");
    const TVersionInformation info(self);
    EXPECT_EQ(Texts(info), kEmbedded);
    EXPECT_EQ(info.text(TVersionInformation::ProductName), "Trelvik Test");
    // Every index listed, including negative ones and ones far past the field count, must read the
    // same text as index 2.
    for (int index : {2, 10, 11, 1000, -1, -100}) {
        EXPECT_EQ(info.text(index), "1.2.3.4") << "index " << index;
    }
}

// A path that does not exist and an empty path must both fall back to the running executable's
// block.
TEST(VersionInformationTest, AMissingFileMeansTheRunningExecutable) {
    EXPECT_EQ(Texts(TVersionInformation("no such file.exe")), kEmbedded);
    EXPECT_EQ(Texts(TVersionInformation(QString())), kEmbedded);
}

TEST(VersionInformationTest, FilesWithoutABlockGiveEmptyTexts) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // A list of kFieldCount null strings, which is the expected result for every file that has no
    // usable block.
    const QStringList empty(TVersionInformation::kFieldCount, QString());
    // The files are a shared library with no version section, a zero-byte file, a text file, and a
    // 32-bit ELF header padded with zeros to 64 bytes (7 + 57). The last is the first 64 bytes of
    // this program: its header is intact, but the section table it points to is gone.
    const QString files[] = {
        ExecutableFolder() + "/libtrelvik_services.so", // ELF, no version section
        write("empty", QByteArray()),
        write("text", "[Section]\r\nKey=Value\r\n"),
        write("elf32", QByteArray("\x7f"
                                  "ELF\x01\x01\x01",
                                  7) +
                           QByteArray(57, '\0')),
        write("truncated", ReadAll(QFile::symLinkTarget("/proc/self/exe")).left(64)),
    };
    for (const QString& file : files) {
        // Without this check, a write that failed or a missing library would pass quietly as a
        // file with empty texts.
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const TVersionInformation info(file);
        EXPECT_EQ(Texts(info), empty) << file.toStdString();
        // Index 11 lies outside the fields and still reads empty, so the fallback does not reach
        // into another file's data.
        EXPECT_EQ(info.text(11), "") << file.toStdString();
    }
}

// Damaged copies of this program: every header field that the reader follows is bent out of
// the file, and the block itself is cut short. None may crash or read garbage.
class DamagedExecutable {
public:
    DamagedExecutable() : bytes_(ReadAll(QFile::symLinkTarget("/proc/self/exe"))) {}

    // Copies sizeof(T) bytes through memcpy, so unaligned offsets work. As a precondition, offset
    // + sizeof(T) must lie inside bytes_.
    template <typename T> T get(qint64 offset) const {
        T value{};
        std::memcpy(&value, bytes_.constData() + offset, sizeof value);
        return value;
    }
    template <typename T> void set(qint64 offset, T value) {
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
    }

    // File offset of the header of the section that holds the version block, and of the block.
    qint64 versionSectionHeader() const {
        // In a 64-bit ELF header, 0x28 holds the file offset of the section table and 0x3C holds
        // the entry count. Each entry is 64 bytes, and 0x18 inside an entry holds the content's
        // file offset.
        const auto table = get<std::uint64_t>(0x28);
        const auto count = get<std::uint16_t>(0x3C);
        for (int i = 0; i < count; ++i) {
            const qint64 header = static_cast<qint64>(table) + i * 64;
            const auto offset = static_cast<qint64>(get<std::uint64_t>(header + 0x18));
            // A section holds the block when its content starts with the magic followed by format
            // byte 1, 9 bytes in all. If no section matches, the result is -1.
            if (bytes_.mid(offset, 9) == TRELVIK_VERSION_MAGIC "\001") {
                return header;
            }
        }
        return -1;
    }
    // This only gives a sensible offset once versionSectionHeader has found the section.
    qint64 blockOffset() const {
        return static_cast<qint64>(get<std::uint64_t>(versionSectionHeader() + 0x18));
    }

    QByteArray& bytes() { return bytes_; }
    qint64 size() const { return bytes_.size(); }

private:
    QByteArray bytes_;
};

TEST(VersionInformationTest, DamagedExecutablesGiveEmptyTextsWithoutCrashing) {
    // The file is read once. Each case damages its own copy, so the damage never adds up from one
    // case to the next.
    const DamagedExecutable original;
    const qint64 sectionHeader = original.versionSectionHeader();
    // Every case's offsets are taken from this header, so they would be meaningless if it were -1.
    ASSERT_GT(sectionHeader, 0);
    const qint64 size = original.size();

    const struct {
        const char* what;
        std::function<void(DamagedExecutable&)> damage;
    } cases[] = {
        {"section table beyond the end",
         [](DamagedExecutable& f) { f.set<std::uint64_t>(0x28, ~0ULL - 8); }},
        {"section table at the end",
         [size](DamagedExecutable& f) { f.set<std::uint64_t>(0x28, size - 10); }},
        {"section entries too small", [](DamagedExecutable& f) { f.set<std::uint16_t>(0x3A, 16); }},
        {"huge section count", [](DamagedExecutable& f) { f.set<std::uint16_t>(0x3C, 0xFFFE); }},
        {"name table index out of range",
         [](DamagedExecutable& f) { f.set<std::uint16_t>(0x3E, 0xFFF0); }},
        {"section content beyond the end",
         [sectionHeader](DamagedExecutable& f) {
             // The content offset is set so close to 2^64 that offset plus size overflows.
             f.set<std::uint64_t>(sectionHeader + 0x18, ~0ULL - 4);
         }},
        {"huge section size",
         [sectionHeader](DamagedExecutable& f) {
             // The size is set to 2^64 - 1, far beyond the file.
             f.set<std::uint64_t>(sectionHeader + 0x20, ~0ULL);
         }},
        {"section name beyond the name table",
         [sectionHeader](DamagedExecutable& f) {
             // The first word of a section entry is its name's offset in the name table, and
             // 0xFFFFFFF0 points far past that table.
             f.set<std::uint32_t>(sectionHeader, 0xFFFFFFF0u);
         }},
        {"unknown block format",
         [](DamagedExecutable& f) { f.bytes()[f.blockOffset() + 8] = '\x02'; }},
        {"texts without terminators",
         [sectionHeader](DamagedExecutable& f) {
             // Every zero byte in the block becomes 'x', so no text ends with a terminator before
             // the block ends.
             const qint64 block = f.blockOffset();
             const auto length = f.get<std::uint64_t>(sectionHeader + 0x20);
             for (qint64 i = block; i < block + static_cast<qint64>(length); ++i) {
                 if (f.bytes()[i] == '\0') {
                     f.bytes()[i] = 'x';
                 }
             }
         }},
    };
    QTemporaryDir dir;
    const QStringList empty(TVersionInformation::kFieldCount, QString());
    for (const auto& c : cases) {
        // The copy is taken from the untouched original, so each case bends exactly one thing.
        DamagedExecutable copy = original;
        c.damage(copy);
        QFile file(dir.filePath("damaged"));
        // Truncate replaces the previous case's bytes completely before the same path is written
        // again.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(copy.bytes());
        file.close();
        EXPECT_EQ(Texts(TVersionInformation(file.fileName())), empty) << c.what;
    }
}

} // namespace
