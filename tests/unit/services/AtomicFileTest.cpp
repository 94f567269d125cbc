/*
 * Tests AtomicFile, which replaces a target file through a writer that must be committed. Each
 * test runs in a fresh temporary folder. Afterwards it checks the target's bytes and that the
 * folder holds only the target, so nothing is left over after a success, a failure, a size limit
 * or a writer dropped without commit. It also checks that failures name the native path with a
 * reason, and that a replaced file keeps its mode and any link pointing to it.
 */
#include "AtomicFile.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AtomicFileTest : public testing::Test {
protected:
    QString pathOf(const QString& name) const { return dir.filePath(name); }

    static QByteArray readBytes(const QString& path) {
        QFile file(path);
        // "<absent>" rather than an empty array, so a missing file cannot pass for an empty one in
        // a failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
    }

    QStringList folderEntries() const {
        // Hidden and System widen the listing so that a leftover entry whose name starts with a
        // dot, or which is not a plain file, is still counted.
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
};

TEST_F(AtomicFileTest, WritesTheWholeFileAndLeavesNothingElse) {
    const QString path = pathOf("set.kvd");
    ASSERT_TRUE(AtomicFile::writeFile(path, "old\r\n"));
    ASSERT_TRUE(AtomicFile::writeFile(path, "new\r\n"));
    EXPECT_EQ(readBytes(path), QByteArray("new\r\n"));
    EXPECT_EQ(folderEntries(), QStringList{"set.kvd"});
}

// The case QSaveFile got wrong: the temporary file runs out of room in the buffered writes and
// the commit must fail, with the old file still there.
TEST_F(AtomicFileTest, AFileSizeLimitFailsTheCommitAndKeepsTheOldFile) {
    const QString path = pathOf("blocks.ref");
    ASSERT_TRUE(AtomicFile::writeFile(path, "[Block]\r\n1=5\r\n"));
    QString error;
    bool written = true;
    {
        // The limit holds only inside this block. 1000 lines of 34 bytes make 34000 bytes, enough
        // to run out of room under it.
        const FileSizeLimit limit(4096);
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        for (int i = 0; i < 1000; ++i) {
            // write is called before the && on every pass, so each write is still tried after one
            // fails, while written stays false from the first failure on.
            written = file.write("0123456789abcdef0123456789abcdef\r\n") && written;
        }
        written = file.commit() && written;
        // Read while the writer still exists, before the block ends.
        error = file.errorString();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error,
              QString("Cannot write %1: File too large").arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(readBytes(path), QByteArray("[Block]\r\n1=5\r\n"));
    EXPECT_EQ(folderEntries(), QStringList{"blocks.ref"});
}

TEST_F(AtomicFileTest, ATargetThatCannotBeWrittenIsNamedWithTheReason) {
    QDir(dir.path()).mkdir("folder");
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {pathOf("missing/x.kvd"), "No such file or directory"},
        {pathOf("folder"), "it is a folder"},
        {"/proc/x.kvd", "No such file or directory"},
    };
    // checkWritable and writeFile must both fail with the same text, "Cannot write <native path>:
    // <reason>".
    for (const auto& c : cases) {
        QString checked;
        QString written;
        EXPECT_FALSE(AtomicFile::checkWritable(c.path, &checked)) << c.path.toStdString();
        EXPECT_FALSE(AtomicFile::writeFile(c.path, "x", &written)) << c.path.toStdString();
        const QString expected =
            QString("Cannot write %1: %2").arg(QDir::toNativeSeparators(c.path), c.reason);
        EXPECT_EQ(checked, expected);
        EXPECT_EQ(written, expected);
    }
    // None of the failed attempts may leave a file behind; the "folder" subfolder is not listed
    // because only files are.
    EXPECT_EQ(folderEntries(), QStringList{});
}

TEST_F(AtomicFileTest, AWriterDroppedWithoutCommitLeavesTheOldFile) {
    const QString path = pathOf("motor.mot");
    ASSERT_TRUE(AtomicFile::writeFile(path, "old"));
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        // The writer leaves scope without commit, so the half-written content must be thrown away.
        file.write("half of a new file");
    }
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    EXPECT_EQ(folderEntries(), QStringList{"motor.mot"});
}

TEST_F(AtomicFileTest, KeepsTheOldFilesModeAndWritesThroughALink) {
    const QString path = pathOf("trace.txt");
    ASSERT_TRUE(AtomicFile::writeFile(path, "old"));
    // Sets owner read/write plus group read, a mode the check below can recognise in the replaced
    // file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(path, pathOf("link.txt")));
    // Writing through the link must replace the file it points to and keep the link itself.
    ASSERT_TRUE(AtomicFile::writeFile(pathOf("link.txt"), "new"));
    EXPECT_EQ(readBytes(path), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(pathOf("link.txt")).isSymLink());
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // With only the group and other bits kept, exactly group read must remain, the bit set above.
    EXPECT_EQ(QFile::permissions(path) & others, QFile::ReadGroup);
}

} // namespace
