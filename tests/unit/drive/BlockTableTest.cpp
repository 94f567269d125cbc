#include "BlockTable.h"
#include "BlockTableTransfer.h"
#include "FakeDriveLink.h"
#include "FileSizeLimit.h"
#include "LookupText.h"
#include "MemoryBlockCells.h"
#include "ParameterTransaction.h"
#include "TRefTabThread.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class MemoryCells : public MemoryBlockCells {
public:
    // Block b (1..20) gets the values b*10+1 .. b*10+7.
    void fillBlocks() {
        NumberBlocks(*this);
        for (int row = kFirstBlockRow; row < kRows; ++row) {
            for (int column = 1; column < kColumns; ++column) {
                setCell(column, row, QString::number((row - 1) * 10 + column));
            }
        }
    }
};

// The file a save of the cells must give, key by key in grid order, missing cells left out.
QByteArray RefFileText(const MemoryCells& cells) {
    QByteArray text = "[RefValue]\r\n";
    for (int row = 2; row < 22; ++row) {
        for (int column = 0; column < 8; ++column) {
            if (!cells.missing(column, row)) {
                text += QByteArray::number(row) + '/' + QByteArray::number(column) + '=' +
                        cells.cell(column, row).toLatin1() + "\r\n";
            }
        }
    }
    return text;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(BlockTableFileTest, SavedTableOpensCellForCell) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.ref"));
    MemoryCells saved;
    saved.fillBlocks();
    saved.setCell(2, 7, QStringLiteral("-70000"));
    saved.setCell(5, 9, QString()); // an empty cell is stored as 0
    ASSERT_EQ(ref_file::Save(saved, path, nullptr, nullptr), ref_file::SaveResult::Saved);

    const QString text = QString::fromUtf8(FileBytes(path));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[RefValue]\r\n2/0=1\r\n2/1=11\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n9/5=0\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n21/7=207\r\n")));

    MemoryCells opened;
    ASSERT_TRUE(ref_file::Open(opened, path));
    saved.setCell(5, 9, QStringLiteral("0"));
    EXPECT_EQ(opened, saved);
}

// Whatever the old file held (foreign keys and sections, a section header ended by a lone CR
// that hides the keys after it from the reader), the saved file is the table and nothing else.
TEST(BlockTableFileTest, SaveWritesExactlyTheTableOverAnyOldFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.ref"));
    MemoryCells cells;
    cells.fillBlocks();
    const QByteArray olds[] = {
        "[RefValue]\r\n2/1=555\r\nComment=kept?\r\n[Other]\r\nKey=1\r\n",
        "[RefValue]\r2/1=555\r2/2=666\r\n21/7=999\r\n",
        "[Other]\r\n21/7=5\r\n[RefValue]\r\n99/9=1\r\n",
    };
    for (const QByteArray& old : olds) {
        WriteFile(path, old);
        ASSERT_EQ(ref_file::Save(cells, path, nullptr, nullptr), ref_file::SaveResult::Saved);
        EXPECT_EQ(FileBytes(path), RefFileText(cells)) << old.constData();
        MemoryCells opened;
        ASSERT_TRUE(ref_file::Open(opened, path));
        EXPECT_EQ(opened, cells) << old.constData();
    }
}

// A write that fails (here a file-size limit) leaves the old file byte for byte and says why.
TEST(BlockTableFileTest, FailedSaveKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.ref"));
    const QByteArray old = "[RefValue]\r\n2/0=1\r\n";
    WriteFile(path, old);
    MemoryCells cells;
    cells.fillBlocks();
    QString error;
    ref_file::SaveResult result = ref_file::SaveResult::Saved;
    {
        const FileSizeLimit limit(100);
        result = ref_file::Save(cells, path, nullptr, &error);
    }
    EXPECT_EQ(result, ref_file::SaveResult::WriteFailed);
    EXPECT_EQ(error, QStringLiteral("Cannot write %1: File too large").arg(path));
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("table.ref")});
}

// A cell whose key an opened file lacks shows 999999999 but is marked; the mark moves with its
// row, goes when the cell gets a value, and a save leaves the key out again.
TEST(BlockTableFileTest, MissingKeysOpenAsMarkedCellsThatStayMissing) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.ref"));
    MemoryCells full;
    full.fillBlocks();
    QByteArray text = RefFileText(full);
    text.replace("4/5=35\r\n", "");
    text.replace("21/7=207\r\n", "");
    WriteFile(path, text);

    MemoryCells cells;
    ASSERT_TRUE(ref_file::Open(cells, path));
    EXPECT_EQ(cells.cell(5, 4), QStringLiteral("999999999"));
    EXPECT_TRUE(cells.missing(5, 4));
    EXPECT_TRUE(cells.missing(7, 21));
    EXPECT_FALSE(cells.missing(4, 4));
    EXPECT_EQ(cells.cell(4, 4), QStringLiteral("34"));

    const QString saved = folder.filePath(QStringLiteral("saved.ref"));
    ASSERT_EQ(ref_file::Save(cells, saved, nullptr, nullptr), ref_file::SaveResult::Saved);
    EXPECT_EQ(FileBytes(saved), text);

    MoveBlockRow(cells, 4, 2);
    EXPECT_TRUE(cells.missing(5, 2));
    EXPECT_FALSE(cells.missing(5, 3));
    EXPECT_FALSE(cells.missing(5, 4));
    EXPECT_EQ(cells.cell(5, 3), QStringLiteral("15"));
    ClearBlocks(cells);
    EXPECT_FALSE(cells.missing(5, 2));
    EXPECT_FALSE(cells.missing(7, 21));
    EXPECT_EQ(cells.cell(5, 2), QStringLiteral("0"));
}

TEST(BlockTableFileTest, SaveWithABadCellLeavesTheOldFileUntouched) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.ref"));
    const QByteArray old = "[RefValue]\r\n2/0=1\r\n";
    WriteFile(path, old);
    MemoryCells cells;
    cells.fillBlocks();
    cells.setCell(4, 6, QStringLiteral("12.5"));
    cells.setCell(1, 20, QStringLiteral("x"));
    CellPosition bad{};
    EXPECT_EQ(ref_file::Save(cells, path, &bad, nullptr), ref_file::SaveResult::NotInteger);
    EXPECT_EQ(bad.column, 4);
    EXPECT_EQ(bad.row, 6);
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("table.ref")});
}

TEST(BlockTableFileTest, OpenShowsMissingKeysAndRefusesOtherFiles) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.ref"));
    MemoryCells saved;
    saved.fillBlocks();
    ASSERT_EQ(ref_file::Save(saved, path, nullptr, nullptr), ref_file::SaveResult::Saved);
    QByteArray bytes = FileBytes(path);
    bytes.replace("21/7=207\r\n", "");
    WriteFile(path, bytes);
    MemoryCells opened;
    ASSERT_TRUE(ref_file::Open(opened, path));
    EXPECT_EQ(opened.cell(7, 21), QStringLiteral("999999999"));
    EXPECT_EQ(opened.cell(6, 21), QStringLiteral("206"));

    // Files that are no block table leave the cells as they were.
    const QByteArray others[] = {"", "[Parameter]\r\n2/0=1\r\n",
                                 "[RefValue]\r\n1/0=5\r\n2/8=3\r\n"};
    for (const QByteArray& other : others) {
        WriteFile(path, other);
        MemoryCells cells = saved;
        EXPECT_FALSE(ref_file::Open(cells, path)) << other.constData();
        EXPECT_EQ(cells, saved);
    }
}

TEST(BlockTableFileTest, SavedNameGetsTheRefExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/blocks", "/tmp/blocks.ref"},     {"/tmp/blocks.ref", "/tmp/blocks.ref"},
        {"/tmp/blocks.txt", "/tmp/blocks.ref"}, {"/tmp/my.blocks.kvd", "/tmp/my.blocks.ref"},
        {"/tmp/blocks.", "/tmp/blocks.ref"},
    };
    for (const auto& [chosen, saved] : cases) {
        EXPECT_EQ(ref_file::WithExtension(QString::fromUtf8(chosen)), QString::fromUtf8(saved));
    }
}

TEST(BlockTableGridTest, MovingRowFiveToRowTwoShiftsTheBlocksAndRenumbers) {
    MemoryCells cells;
    cells.fillBlocks();
    MoveBlockRow(cells, 5, 2);
    EXPECT_EQ(cells.cell(1, 2), QStringLiteral("41"));
    EXPECT_EQ(cells.cell(1, 3), QStringLiteral("11"));
    EXPECT_EQ(cells.cell(1, 5), QStringLiteral("31"));
    EXPECT_EQ(cells.cell(1, 6), QStringLiteral("51"));
    for (int row = 2; row < BlockCells::kRows; ++row) {
        EXPECT_EQ(cells.cell(0, row), QString::number(row - 1));
    }
    // Title and unit rows stay where they are.
    const MemoryCells before = cells;
    MoveBlockRow(cells, 1, 4);
    MoveBlockRow(cells, 4, 0);
    EXPECT_EQ(cells, before);
}

TEST(BlockTableGridTest, ClipboardRangesTravelAsTabSeparatedLines) {
    MemoryCells cells;
    cells.fillBlocks();
    EXPECT_EQ(block_clipboard::Copy(cells, 1, 2, 3, 3), QStringLiteral("11\t12\t13\n21\t22\t23\n"));

    // A spreadsheet's lines end in CRLF; the paste is clipped to value columns and block rows.
    const int set =
        block_clipboard::Paste(cells, 6, 20, QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n7\r\n"));
    EXPECT_EQ(set, 4);
    EXPECT_EQ(cells.cell(6, 20), QStringLiteral("1"));
    EXPECT_EQ(cells.cell(7, 20), QStringLiteral("2"));
    EXPECT_EQ(cells.cell(6, 21), QStringLiteral("4"));
    EXPECT_EQ(cells.cell(7, 21), QStringLiteral("5"));
    EXPECT_EQ(block_clipboard::Paste(cells, 0, 5, QStringLiteral("99\t 98 ")), 1);
    EXPECT_EQ(cells.cell(0, 5), QStringLiteral("4"));
    EXPECT_EQ(cells.cell(1, 5), QStringLiteral("98"));

    // From the title row on, the title and unit rows keep their texts; the third line lands in
    // block 1.
    MemoryCells titled;
    titled.fillBlocks();
    const MemoryCells before = titled;
    EXPECT_EQ(block_clipboard::Paste(titled, 1, 0, QStringLiteral("a\tb\nc\td\n5\t6\n")), 2);
    for (int column = 0; column < BlockCells::kColumns; ++column) {
        EXPECT_EQ(titled.cell(column, 0), before.cell(column, 0)) << column;
        EXPECT_EQ(titled.cell(column, 1), before.cell(column, 1)) << column;
    }
    EXPECT_EQ(titled.cell(1, 2), QStringLiteral("5"));
    EXPECT_EQ(titled.cell(2, 2), QStringLiteral("6"));
}

TEST(BlockModeTest, EditorBitsKeepTheOtherBits) {
    using block_mode::Controller;
    EXPECT_EQ(block_mode::ControllerOf(0x31), Controller::AbsolutePosition);
    EXPECT_EQ(block_mode::ControllerOf(0x03), Controller::AbsolutePosition);
    EXPECT_EQ(block_mode::ControllerOf(0x42), Controller::RelativePosition);
    EXPECT_EQ(block_mode::ControllerOf(0x30), Controller::Speed);
    EXPECT_TRUE(block_mode::WholeTaskTime(0x31));
    EXPECT_TRUE(block_mode::StopsAfterBlock(0x31));
    EXPECT_EQ(block_mode::WithController(0x31, Controller::RelativePosition), 0x32);
    EXPECT_EQ(block_mode::WithController(0x183, Controller::Speed), 0x180);
    EXPECT_EQ(block_mode::WithWholeTaskTime(0x31, false), 0x21);
    EXPECT_EQ(block_mode::WithStopAfterBlock(0x11, true), 0x31);
    EXPECT_EQ(block_mode::LabelText(0x32), QStringLiteral("Mode: 0x32"));
    EXPECT_EQ(block_mode::LabelText(5), QStringLiteral("Mode: 0x05"));
    EXPECT_EQ(block_mode::LabelText(0x1ab), QStringLiteral("Mode: 0x1AB"));
}

// The transfers against a fake link; the thread object only carries the flags here.
class BlockTransferTest : public ::testing::Test {
protected:
    void SetUp() override { Texts::setLanguage(1); }

    BlockTableTransfer transfer(std::function<void()> betweenCells = {}) {
        BlockTableTransfer::Display display;
        display.progressText = [this](const QString& text) { lastProgress = text; };
        display.progress = [](int, int) {};
        display.transferButtons = [this](bool running) { buttonsRunning = running; };
        display.processEvents = [between = std::move(betweenCells)] {
            if (between) {
                between();
            }
        };
        return BlockTableTransfer(
            link, cells, [this] { return &thread; }, std::move(display));
    }

    FakeDriveLink link;
    MemoryCells cells;
    TRefTabThread thread;
    QString lastProgress;
    bool buttonsRunning = true;
};

TEST_F(BlockTransferTest, WriteEndsTheWholeTransferAtAnEmptyCell) {
    cells.fillBlocks();
    cells.setCell(4, 5, QString());
    thread.setMode(TRefTabThread::kWriteTable);
    transfer().run(TRefTabThread::kWriteTable);

    std::vector<FakeDriveLink::Write> expected;
    for (int block = 1; block <= 3; ++block) {
        expected.push_back({2001, block});
        for (int column = 1; column <= 7; ++column) {
            expected.push_back({2001 + column, block * 10 + column});
        }
    }
    expected.push_back({2001, 4});
    for (int column = 1; column <= 3; ++column) {
        expected.push_back({2001 + column, 40 + column});
    }
    EXPECT_EQ(link.writes, expected);
    EXPECT_EQ(thread.mode(), TRefTabThread::kFinished);
    EXPECT_EQ(thread.doneFlag(), 1);
    EXPECT_FALSE(buttonsRunning);
    EXPECT_EQ(lastProgress, LookupText(1, "write") + QStringLiteral(" ") + LookupText(1, "Spalte") +
                                QStringLiteral(" 4 ") + LookupText(1, "Zeile") +
                                QStringLiteral(" 4"));
}

// A missing cell is never sent: the write ends there, as at an empty cell, and names it.
TEST_F(BlockTransferTest, WriteEndsAtAMissingCellAndNamesIt) {
    cells.fillBlocks();
    cells.setMissing(5, 3);
    thread.setMode(TRefTabThread::kWriteTable);
    auto write = transfer();
    write.run(TRefTabThread::kWriteTable);

    std::vector<FakeDriveLink::Write> expected{{2001, 1}};
    for (int column = 1; column <= 7; ++column) {
        expected.push_back({2001 + column, 10 + column});
    }
    expected.push_back({2001, 2});
    for (int column = 1; column <= 4; ++column) {
        expected.push_back({2001 + column, 20 + column});
    }
    EXPECT_EQ(link.writes, expected);
    ASSERT_TRUE(write.outcome().missingValue);
    EXPECT_EQ(write.outcome().missingValue->column, 5);
    EXPECT_EQ(write.outcome().missingValue->row, 3);
    EXPECT_EQ(thread.mode(), TRefTabThread::kFinished);
    EXPECT_EQ(BlockTableTransfer::MissingValueText(*write.outcome().missingValue),
              QString::fromUtf8("Die geöffnete Datei enthält keinen Wert für Zeile 2, Spalte 5: "
                                "Das Schreiben endete dort, der Wert der Zelle wurde nicht "
                                "gesendet. Bitte den Wert eingeben und erneut schreiben."));

    // With the value typed in, the whole table goes.
    cells.setCell(5, 3, QStringLiteral("25"));
    link.writes.clear();
    write.run(TRefTabThread::kWriteTable);
    EXPECT_EQ(link.writes.size(), std::size_t{20 * 8});
    EXPECT_FALSE(write.outcome().missingValue);
}

// The writes the drive did not take are counted, the first one named, and the end of the
// transfer says so instead of a plain "Finish".
TEST_F(BlockTransferTest, RefusedWritesAreCountedAndTheFirstNamed) {
    cells.fillBlocks();
    cells.setCell(1, 11, QString()); // the write ends at block 10's position
    link.writeResults[2006] = 1;     // every acceleration refused
    link.writeResults[2008] = 1;     // every current refused
    auto write = transfer();
    thread.setMode(TRefTabThread::kWriteTable);
    write.run(TRefTabThread::kWriteTable);
    EXPECT_EQ(link.writes.size(), std::size_t{9 * 8 + 1});
    EXPECT_EQ(write.outcome().notWritten, 18);
    ASSERT_TRUE(write.outcome().firstNotWritten);
    EXPECT_EQ(write.outcome().firstNotWritten->column, 5);
    EXPECT_EQ(write.outcome().firstNotWritten->row, 2);

    const struct {
        std::uint8_t language;
        bool stopped;
        const char* text;
    } cases[] = {
        {1, false,
         "Fertig: Vom Antrieb nicht übernommene Werte: 18, der erste in Zeile 1, Spalte 5"},
        {1, true,
         "Abgebrochen: Vom Antrieb nicht übernommene Werte: 18, der erste in Zeile 1, Spalte 5"},
        {0, false, "Finished: Values not taken by the drive: 18, the first in row 1, column 5"},
    };
    for (const auto& c : cases) {
        Texts::setLanguage(c.language);
        EXPECT_EQ(BlockTableTransfer::EndText(c.stopped, write.outcome()),
                  QString::fromUtf8(c.text));
    }

    // A refused selection leaves the drive on another block: none of this block's values is
    // sent, and all of them count. A clean write ends with "Finish" alone.
    Texts::setLanguage(0);
    link.writeResults = {{2001, 1}};
    link.writes.clear();
    write.run(TRefTabThread::kWriteTable);
    EXPECT_EQ(link.writes.size(), std::size_t{10});
    for (const FakeDriveLink::Write& sent : link.writes) {
        EXPECT_EQ(sent.code, 2001);
    }
    EXPECT_EQ(write.outcome().notWritten, 9 * 8 + 1);
    EXPECT_EQ(write.outcome().firstNotWritten->column, 0);
    link.writeResults.clear();
    write.run(TRefTabThread::kWriteTable);
    EXPECT_EQ(write.outcome().notWritten, 0);
    EXPECT_EQ(BlockTableTransfer::EndText(false, write.outcome()), QStringLiteral("Finished"));
    EXPECT_EQ(BlockTableTransfer::EndText(true, write.outcome()), QStringLiteral("Stopped"));
}

TEST_F(BlockTransferTest, NonIntegerCellEndsTheWriteLikeAnEmptyOne) {
    cells.fillBlocks();
    cells.setCell(1, 2, QStringLiteral("1.5"));
    thread.setMode(TRefTabThread::kWriteTable);
    transfer().run(TRefTabThread::kWriteTable);
    EXPECT_EQ(link.writes, (std::vector<FakeDriveLink::Write>{{2001, 1}}));
    EXPECT_EQ(thread.mode(), TRefTabThread::kFinished);
}

TEST_F(BlockTransferTest, ReadFillsTheCellsAndStopsAfterTheCurrentCell) {
    for (int block = 1; block <= 20; ++block) {
        for (int index = 2; index <= 8; ++index) {
            link.values[{20, index}] = index;
        }
    }
    link.in.PWE1 = 1;
    link.in.PWE2 = static_cast<std::int16_t>(0x86A0); // 100000 as the drive answered it
    int cellsDone = 0;
    auto read = transfer([&] {
        // The stop arrives while block 2's third value is being read.
        if (++cellsDone == 8 + 3) {
            thread.setStopFlag(1);
        }
    });
    read.run(TRefTabThread::kReadTable);
    // The fake keeps the received telegram, so every read cell shows its PWE.
    EXPECT_EQ(cells.cell(1, 2), QStringLiteral("100000"));
    EXPECT_EQ(cells.cell(2, 3), QStringLiteral("100000"));
    EXPECT_EQ(cells.cell(3, 3), QString());
    EXPECT_EQ(link.reads.size(), std::size_t{7 + 2});
    EXPECT_EQ(link.reads.front(), std::make_pair(20, 2));
    EXPECT_EQ(link.writes, (std::vector<FakeDriveLink::Write>{{2001, 1}, {2001, 2}}));
    EXPECT_EQ(thread.mode(), TRefTabThread::kStopped);
    EXPECT_EQ(thread.doneFlag(), 1);
    EXPECT_EQ(thread.stopFlag(), 0);
}

TEST_F(BlockTransferTest, CancelledReadBoxStopsAfterTheCell) {
    struct CancellingLink : FakeDriveLink {
        ParameterResult read(int code, int index, bool quiet) override {
            FakeDriveLink::read(code, index, quiet);
            return {reads.size() == 3 ? kTransactionCancelled : 1, 0};
        }
    };
    CancellingLink cancelling;
    BlockTableTransfer::Display display{[](const QString&) {}, [](int, int) {}, [](bool) {}, [] {}};
    BlockTableTransfer read(
        cancelling, cells, [this] { return &thread; }, display);
    read.run(TRefTabThread::kReadTable);
    EXPECT_EQ(cancelling.reads.size(), std::size_t{3});
    EXPECT_EQ(thread.mode(), TRefTabThread::kStopped);
    EXPECT_EQ(thread.doneFlag(), 1);
}

TEST_F(BlockTransferTest, EndedThreadEndsTheTransferAtOnce) {
    cells.fillBlocks();
    thread.terminate();
    transfer().run(TRefTabThread::kWriteTable);
    EXPECT_TRUE(link.writes.empty());
    EXPECT_EQ(thread.doneFlag(), 0);
    // The window gets its controls back even then.
    EXPECT_FALSE(buttonsRunning);
}
