#include "MotorParameterSet.h"
#include "FakeDriveLink.h"
#include "MotorParameterFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace {

MotorParameterTable FilledTable() {
    MotorParameterTable table;
    table.fill();
    return table;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

using Write = FakeDriveLink::Write;

} // namespace

TEST(MotorParameterSetTest, ReadAsksParameter300ForEachMotorParameterInTableOrder) {
    const MotorParameterTable table = FilledTable();
    FakeDriveLink link;
    for (const MotorParameter& entry : table.entries()) {
        link.values[{300, entry.number}] = entry.number * 10;
    }
    // The drive does not answer for _Ka.
    link.values.erase({300, 543});
    std::vector<int> progress;
    const auto values =
        MotorParameterSet::Read(link, table, [&](int position) { progress.push_back(position); });

    ASSERT_EQ(values.size(), 33u);
    ASSERT_EQ(link.reads.size(), 33u);
    for (std::size_t i = 0; i < 33; ++i) {
        const int number = table.entries()[i].number;
        EXPECT_EQ(link.reads[i], std::make_pair(300, number));
        EXPECT_EQ(progress[i], static_cast<int>(i));
        if (number == 543) {
            EXPECT_EQ(values[i], std::nullopt);
        } else {
            EXPECT_EQ(values[i], number * 10);
        }
    }
    EXPECT_TRUE(link.writes.empty());
}

TEST(MotorParameterSetTest, WriteSendsEveryEntryAsAnElementOf300AndAnEmptyTextAsZero) {
    const MotorParameterTable table = FilledTable();
    std::vector<QString> texts(33, QStringLiteral("7"));
    texts[0] = QStringLiteral(" 4 ");
    texts[1] = QString();
    texts[32] = QStringLiteral("-2147483648");
    FakeDriveLink link;
    // A refused write does not stop the set.
    link.writeResults[300] = 1;
    const MotorParameterSet::WriteOutcome outcome =
        MotorParameterSet::Write(link, table, texts, [](int) {});

    EXPECT_EQ(outcome.invalidEntry, std::nullopt);
    std::vector<int> all(33);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(outcome.failedEntries, all);
    ASSERT_EQ(link.writes.size(), 33u);
    EXPECT_EQ(link.writes[0], (Write{300, 4, 542}));
    EXPECT_EQ(link.writes[1], (Write{300, 0, 543}));
    EXPECT_EQ(link.writes[2], (Write{300, 7, 544}));
    EXPECT_EQ(link.writes[32], (Write{300, INT32_MIN, 646}));
}

TEST(MotorParameterSetTest, ATextThatIsNoIntegerStopsTheWriteBeforeAnythingIsSent) {
    const MotorParameterTable table = FilledTable();
    for (const char* bad : {"Error!", "1.5", "0x10", "12 3", "99999999999"}) {
        std::vector<QString> texts(33, QStringLiteral("1"));
        texts[20] = QString::fromLatin1(bad);
        FakeDriveLink link;
        const auto outcome = MotorParameterSet::Write(link, table, texts, [](int) {});
        EXPECT_EQ(outcome.invalidEntry, 20) << bad;
        EXPECT_TRUE(link.writes.empty()) << bad;
    }
}

// A stop is taken before the next access: the read gives the values before it, the write names
// the first entry it did not send.
TEST(MotorParameterSetTest, AStopEndsTheSetBeforeTheNextAccess) {
    const MotorParameterTable table = FilledTable();
    FakeDriveLink link;
    int accesses = 0;
    const auto afterThree = [&accesses] { return accesses == 3; };
    const auto count = [&accesses](int) { ++accesses; };
    const auto values = MotorParameterSet::Read(link, table, count, afterThree);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(link.reads.size(), 3u);

    accesses = 0;
    const std::vector<QString> texts(33, QStringLiteral("1"));
    const MotorParameterSet::WriteOutcome outcome =
        MotorParameterSet::Write(link, table, texts, count, afterThree);
    EXPECT_EQ(outcome.stoppedAt, 3);
    EXPECT_TRUE(outcome.failedEntries.empty());
    ASSERT_EQ(link.writes.size(), 3u);
    EXPECT_EQ(link.writes[2], (Write{300, 1, 544}));
}

TEST(MotorParameterSetTest, ServiceCommandsSendTheirFixedValues) {
    const struct {
        const char* name;
        std::function<void(DriveLink&)> command;
        std::vector<Write> writes;
        std::vector<std::pair<int, int>> reads;
    } cases[] = {
        {"start referencing",
         [](DriveLink& l) {
             MotorParameterSet::Reference(l, MotorParameterSet::kStartReferencing);
         },
         {{300, 16, 653}},
         {{300, 653}}},
        {"store reference",
         [](DriveLink& l) { MotorParameterSet::Reference(l, MotorParameterSet::kStoreReference); },
         {{300, 10, 653}},
         {{300, 653}}},
        {"factory setting",
         [](DriveLink& l) { MotorParameterSet::RestoreFactorySetting(l); },
         {{971, 0}, {971, 0}, {971, 90}, {971, 90}, {971, 0}, {971, 0}},
         {}},
        {"EEPROM reset",
         [](DriveLink& l) { MotorParameterSet::ResetEeprom(l); },
         {{970, 0}, {970, 0}, {970, 4}, {970, 4}, {970, 0}, {970, 0}},
         {}},
        {"drive access",
         [](DriveLink& l) { MotorParameterSet::WriteAccessCode(l, 0x2F6B0C91, true); },
         {{920, 0x2F6B0C91}},
         {{920, 0}}},
        {"access at the password entry",
         [](DriveLink& l) { MotorParameterSet::WriteAccessCode(l, 0x2F6B0C91, false); },
         {{920, 0x2F6B0C91}},
         {}},
    };
    for (const auto& c : cases) {
        FakeDriveLink link;
        c.command(link);
        EXPECT_EQ(link.writes, c.writes) << c.name;
        EXPECT_EQ(link.reads, c.reads) << c.name;
    }
}

TEST(MotorParameterFileTest, SaveWritesTheTextsUnderTheStemsInTableOrderAndLoadGivesThemBack) {
    const QTemporaryDir folder;
    const MotorParameterTable table = FilledTable();
    std::vector<QString> texts;
    for (int i = 0; i < 33; ++i) {
        texts.push_back(QString::number(i * 3 - 5));
    }
    texts[4] = QString();
    const QString path = folder.filePath("motor.mot");
    const auto saved = MotorParameterFile::Save(path, table, texts);
    ASSERT_TRUE(saved.saved) << saved.error.toStdString();

    const QByteArray content = FileBytes(path);
    EXPECT_TRUE(content.startsWith("[MotValue]\r\n_pole_pairs=-5\r\n_Ka=-2\r\n_uref_start=1\r\n"))
        << content.toStdString();
    EXPECT_TRUE(content.contains("\r\n_sh_P_crt=\r\n"));
    EXPECT_TRUE(content.endsWith("spd_tol=88\r\nMTTol=91\r\n")) << content.toStdString();

    const MotorParameterFile::Loaded loaded = MotorParameterFile::Load(path, table);
    ASSERT_EQ(loaded.status, MotorParameterFile::LoadStatus::Loaded);
    for (std::size_t i = 0; i < 33; ++i) {
        EXPECT_EQ(loaded.texts[i], texts[i]) << i;
    }
}

TEST(MotorParameterFileTest, AnInvalidTextLeavesTheFileAsItWas) {
    const QTemporaryDir folder;
    const QString path = folder.filePath("motor.mot");
    WriteFile(path, "[MotValue]\r\n_pole_pairs=4\r\n");
    std::vector<QString> texts(33, QStringLiteral("1"));
    texts[32] = QStringLiteral("Error!");
    const auto saved = MotorParameterFile::Save(path, FilledTable(), texts);
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.invalidEntry, 32);
    EXPECT_EQ(FileBytes(path), "[MotValue]\r\n_pole_pairs=4\r\n");
}

TEST(MotorParameterFileTest, AMissingKeyHasNoTextAndAFileOfAnotherKindNone) {
    const QTemporaryDir folder;
    const MotorParameterTable table = FilledTable();
    const QString onlyPolePairs = folder.filePath("pole.mot");
    // Section and key names are compared without regard to case.
    WriteFile(onlyPolePairs, "[motvalue]\n_POLE_PAIRS = 4\n");
    const auto loaded = MotorParameterFile::Load(onlyPolePairs, table);
    ASSERT_EQ(loaded.status, MotorParameterFile::LoadStatus::Loaded);
    EXPECT_EQ(loaded.texts[0], QStringLiteral("4"));
    for (std::size_t i = 1; i < 33; ++i) {
        EXPECT_EQ(loaded.texts[i], std::nullopt) << i;
    }

    const QString parameterFile = folder.filePath("list.mot");
    WriteFile(parameterFile, "[Value]\n1=0\n");
    EXPECT_EQ(MotorParameterFile::Load(parameterFile, table).status,
              MotorParameterFile::LoadStatus::NotMotorFile);
    EXPECT_EQ(MotorParameterFile::Load(folder.filePath("none.mot"), table).status,
              MotorParameterFile::LoadStatus::Unreadable);
    EXPECT_EQ(MotorParameterFile::Load(folder.path(), table).status,
              MotorParameterFile::LoadStatus::Unreadable);
}
