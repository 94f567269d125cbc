/*
 * Tests the block-table tab of the main window against the embedded virtual drive, driving it
 * through its buttons, its grid and a scripted dialog service. Each test slot gets a fresh
 * program, connected and showing the tab, from init(), and cleanup() tears it down again. A
 * BlockRecorder takes the drive's place on the virtual line and logs every exchange, so a test can
 * check both what the drive holds (read back with blockValue) and what was actually sent.
 * Transfers run on their own thread, so a test waits for them to end before it checks the grid or
 * the drive. The real-time tests restart on a slower line to check stall-free behaviour and how
 * fast Stop and close take effect.
 */
#include "BlockTableTab.h"
#include "ConnectionStrip.h"
#include "EmbeddedLine.h"
#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "PositionTab.h"
#include "ProgramClose.h"
#include "ScriptedDialogService.h"
#include "StallMonitor.h"
#include "TInplace_Frm.h"
#include "TMain_Frm.h"
#include "TrelvikProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace gui_test;

namespace {

// Gives -999999 when the drive has no value, so a check such as |DriveValue(40) - 1000| <= 10
// fails rather than passing on a missing parameter.
std::int32_t DriveValue(std::uint16_t number, std::uint16_t index = 0) {
    return vdrive::EmbeddedLine::drive()->parameter(number, index).value_or(-999999);
}

// Keeps, in order, every block number the drive reported in HZSW (PZD6 of PPO2).
class BlockRecorder : public ExchangeRecorder {
public:
    using ExchangeRecorder::ExchangeRecorder;

    // Builds the recorder around the drive and attaches it at the drive's own address, after
    // detaching whatever was there. Every exchange with that address then passes through the
    // recorder before it reaches the drive.
    static std::shared_ptr<BlockRecorder> Install() {
        auto recorder = std::make_shared<BlockRecorder>(vdrive::EmbeddedLine::drive());
        vline::VirtualLine& line = vdrive::EmbeddedLine::line();
        const std::uint8_t address = vdrive::EmbeddedLine::config().driveAddress;
        line.detach(address);
        line.attach(address, recorder);
        return recorder;
    }

    // Forwards to the base first, so the inputs already hold the drive's answer when byte 18 is
    // read.
    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override {
        ExchangeRecorder::exchange(outputs, inputs);
        // Frames shorter than 20 bytes are skipped.
        if (inputs.size() >= 20) {
            const int block = inputs[18];
            std::lock_guard lock(mutex_);
            // Only changes are kept, so a drive that reports 5, 5, 6, 6, 7 is recorded as 5, 6, 7.
            if (blocks_.empty() || blocks_.back() != block) {
                blocks_.push_back(block);
            }
        }
    }

    // Returns a copy taken under the lock, because exchange() runs on the bus thread while the
    // test reads.
    std::vector<int> blocks() const {
        std::lock_guard lock(mutex_);
        return blocks_;
    }

private:
    // Mutable so that the const blocks() can lock it.
    mutable std::mutex mutex_;
    std::vector<int> blocks_;
};

// The argument list handed to the program at start, with a program name followed by the /NOSPLASH
// switch.
const QStringList kNoSplash = {QStringLiteral("block_table_gui_tests"),
                               QStringLiteral("/NOSPLASH")};

// A table the drive accepts: block b has position b*1000 - 5000 (some negative), time b*10,
// mode 0x21, speed 100 + b, ramps 2000 and 3000 + b, current 1000 + b.
QString BlockValue(int block, int column) {
    // Indexed by the grid column 0 to 7, so the column must lie in that range. Column 0 is the
    // block number itself; for example, block 3 gives position -2000, time 30, speed 103 and
    // current 1003.
    const std::int32_t values[] = {block, block * 1000 - 5000, block * 10,  0x21, 100 + block,
                                   2000,  3000 + block,        1000 + block};
    return QString::number(values[column]);
}

} // namespace

// The "Fahrdatensätze" tab against the embedded virtual drive, connected through the main window.
class BlockTableTabTest : public QObject {
    Q_OBJECT

private slots:
    // Every test slot starts from a fresh program on the fast line; the real-time tests restart on
    // their own.
    void init() { startProgram(vline::TimingMode::Fast); }

    // The program is built holding a reference to *dialogs_, so it is destroyed first.
    void cleanup() {
        program_.reset();
        dialogs_.reset();
        recorder_.reset();
    }

    // Row 0 holds the titles, row 1 the units and rows 2 to 21 blocks 1 to 20, so block n sits in
    // row n + 1.
    void tabEntryFillsTitlesUnitsAndNumbers() {
        QCOMPARE(cell(0, 0), QString());
        QCOMPARE(cell(1, 0), LookupText(1, "Position"));
        QCOMPARE(cell(7, 0), LookupText(1, "Strom"));
        QCOMPARE(cell(1, 1), QStringLiteral("[um]"));
        QCOMPARE(cell(2, 1), QStringLiteral("[0.5 ms]"));
        QCOMPARE(cell(5, 1), QStringLiteral("[um/s^2]"));
        QCOMPARE(cell(7, 1), QStringLiteral("[mA]"));
        QCOMPARE(cell(0, 2), QStringLiteral("1"));
        QCOMPARE(cell(0, 21), QStringLiteral("20"));
        QCOMPARE(tab_->Reftab_SG->columnWidth(0), 30);
        QVERIFY(tab_->readrefTab_Btn->isEnabled());
        QVERIFY(tab_->writerefTab_Btn->isEnabled());
        QVERIFY(!tab_->CancelrefTab_Btn->isEnabled());
    }

    // Full round trip: the table is written, the grid is reset to zeros and then read back from
    // the drive, and every cell must match.
    void tableWrittenToTheDriveReadsBackEqual() {
        fillTable();
        tab_->writerefTab_Btn->click();
        waitForTheTransfer();
        QCOMPARE(tab_->cells().cell(1, 21), BlockValue(20, 1));
        tab_->resetrefTab_Btn->click();
        QCOMPARE(cell(4, 9), QStringLiteral("0"));
        tab_->readrefTab_Btn->click();
        waitForTheTransfer();
        for (int row = 2; row < 22; ++row) {
            for (int column = 0; column < 8; ++column) {
                QCOMPARE(cell(column, row), BlockValue(row - 1, column));
            }
        }
        // A full read sets the progress bar to 21 and re-enables the tab bar of the main window.
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Finish"));
        QCOMPARE(tab_->ProgressBar1->value(), 21);
        QVERIFY(tab_->readrefTab_Btn->isEnabled());
        QVERIFY(main_->PageControl1->tabBar()->isEnabled());
        QVERIFY(dialogs_->calls.empty());
    }

    // Blocks 1 to 3 complete, block 4 its selection and first three values, then "Finish".
    void writeEndsAtAnEmptyCell() {
        // Read before the write, so the test can show that block 4's speed was never sent. Drive
        // elements are the grid column plus one (column 4, speed, is element 5).
        const std::int32_t oldSpeed = blockValue(4, 5);
        fillTable();
        // Column 4 of row 5 is block 4's speed.
        tab_->cells().setCell(4, 5, QString());
        tab_->writerefTab_Btn->click();
        waitForTheTransfer();
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Finish"));
        for (int block = 1; block <= 3; ++block) {
            for (int column = 1; column <= 7; ++column) {
                QCOMPARE(QString::number(blockValue(block, column + 1)), BlockValue(block, column));
            }
        }
        QCOMPARE(QString::number(blockValue(4, 4)), BlockValue(4, 3));
        QCOMPARE(blockValue(4, 5), oldSpeed);
        // Block 5 still holds 0, so nothing past the empty cell reached the drive.
        QCOMPARE(QString::number(blockValue(5, 2)), QStringLiteral("0"));
    }

    void stopDuringReadLeavesTheRestAndShowsStop() {
        // Fires from the event loop 300 ms into the read, while the click is still running.
        QTimer::singleShot(300, tab_->Button3, &QPushButton::click);
        QElapsedTimer elapsed;
        elapsed.start();
        tab_->readrefTab_Btn->click();
        // The click must give control back quickly and not block until the whole read is over.
        QVERIFY(elapsed.elapsed() < 1500);
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Stop"));
        // Block 20 (row 21) was never read, while block 1 (row 2) was.
        QCOMPARE(cell(1, 21), QString());
        QVERIFY(!cell(1, 2).isEmpty());
        QVERIFY(tab_->readrefTab_Btn->isEnabled());
        QVERIFY(tab_->writerefTab_Btn->isEnabled());
        QVERIFY(tab_->resetrefTab_Btn->isEnabled());
        QVERIFY(!tab_->CancelrefTab_Btn->isEnabled());
        QVERIFY(main_->PageControl1->tabBar()->isEnabled());
    }

    void readWithoutAnswersStopsOnCancelInTheBox() {
        // The drive stops answering, so the read cannot finish and the tab asks the user; the
        // queued Cancel answers that box.
        QCOMPARE(vdrive::EmbeddedLine::line().dropAnswers(3, 1000000), vline::LineResult::Ok);
        dialogs_->answers.push_back(DialogAnswer::Cancel);
        tab_->readrefTab_Btn->click();
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Stop"));
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        // The box names parameter 20, the one that holds the block values.
        QCOMPARE(dialogs_->calls[0].caption, QStringLiteral("Parameter#:20"));
        QCOMPARE(cell(2, 2), QString());
        QVERIFY(tab_->readrefTab_Btn->isEnabled());
    }

    // The file dialog answers come from fileAnswers in order, one for each Save or Open click.
    void filesRoundTripAndRefuseBadInput() {
        QTemporaryDir folder;
        fillTable();
        // A name without ".ref" gets it.
        dialogs_->fileAnswers.push_back(folder.filePath(QStringLiteral("blocks")));
        tab_->SaveRefTab_Btn->click();
        const QString path = folder.filePath(QStringLiteral("blocks.ref"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(dialogs_->calls.back().filter,
                 QStringLiteral("Trelvik Referenz-Parameter (*.ref)|*.ref|alle Dateien (*.*)|*.*"));

        // A bad cell refuses the save and names the cell; the file stays as it was.
        QFile file(path);
        // Keeps the good file's bytes, so the test can show that the refused save leaves it
        // untouched.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        // The message counts rows as block numbers, so row 4 shows as Zeile 3, with the column (6)
        // as it is.
        tab_->cells().setCell(6, 4, QStringLiteral("12x"));
        dialogs_->fileAnswers.push_back(path);
        tab_->SaveRefTab_Btn->click();
        QCOMPARE(dialogs_->calls.back().kind, ScriptedDialogService::Kind::MessageBox);
        QCOMPARE(dialogs_->calls.back().text, LookupText(1, "IntNeeded") + QStringLiteral(" (") +
                                                  LookupText(1, "Zeile") + QStringLiteral(" 3, ") +
                                                  LookupText(1, "Spalte") + QStringLiteral(" 6)"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved);
        file.close();

        // Open brings the table back; a missing key shows 999999999.
        QByteArray shortened = saved;
        // Keys take the form row/column=value, so this removes block 20's current (row 21, column
        // 7, value 1020).
        shortened.replace("21/7=1020\r\n", "");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(shortened);
        file.close();
        tab_->resetrefTab_Btn->click();
        dialogs_->fileAnswers.push_back(path);
        tab_->OpenRefTab_Btn->click();
        QCOMPARE(dialogs_->calls.back().filter,
                 QStringLiteral("Block Table-Datei (*.ref)|*.ref|Alle Dateien (*.*)|*.*"));
        QCOMPARE(cell(6, 4), BlockValue(3, 6));
        QCOMPARE(cell(1, 21), BlockValue(20, 1));
        QCOMPARE(cell(7, 21), QStringLiteral("999999999"));

        // A name without ".ref" and a file that holds no table: refused, grid unchanged.
        const QString other = folder.filePath(QStringLiteral("other.kvd"));
        QVERIFY(QFile::copy(path, other));
        const QString notATable = folder.filePath(QStringLiteral("empty.ref"));
        QVERIFY(QFile(notATable).open(QIODevice::WriteOnly));
        // Each refusal costs two dialog calls, the file dialog and the error box, and leaves the
        // hand-typed 77 in place.
        for (const QString& refused : {other, notATable}) {
            const std::size_t calls = dialogs_->calls.size();
            dialogs_->fileAnswers.push_back(refused);
            tab_->cells().setCell(2, 2, QStringLiteral("77"));
            tab_->OpenRefTab_Btn->click();
            QCOMPARE(dialogs_->calls.size(), calls + 2);
            QCOMPARE(dialogs_->calls.back().text, LookupText(1, "ErrParamFile"));
            QCOMPARE(dialogs_->calls.back().caption, QStringLiteral("Error"));
            QCOMPARE(cell(2, 2), QStringLiteral("77"));
        }
    }

    void modeEditorSetsItsBitsOnly() {
        // 49 is 0x31, the mode the editor is expected to show.
        tab_->cells().setCell(3, 6, QStringLiteral("49"));
        // setCurrentCell takes (row, column), while the cell() helper takes (column, row); this is
        // column 3, row 6.
        tab_->Reftab_SG->setCurrentCell(6, 3);
        QPushButton* button = tab_->modeButton();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("..."));
        const QRect cellRect = tab_->Reftab_SG->visualItemRect(tab_->Reftab_SG->item(6, 3));
        // The "..." button sits flush with the right edge of the selected mode cell.
        QCOMPARE(button->geometry().right(), cellRect.right());
        auto* editor = qobject_cast<TInplace_Frm*>(program_->window(QStringLiteral("Inplace_Frm")));
        QVERIFY(editor);
        bool checked = false;
        // Queued before the click, so the lambda runs from the event loop while the click is still
        // inside the editor. It checks the shown state, changes the position group and confirms
        // with OK.
        QTimer::singleShot(0, editor, [&] {
            checked = editor->AbsolutePosition_RBtn->isChecked() &&
                      editor->ZeitGesamt_RBtn->isChecked() && editor->Stoppen_RBtn->isChecked() &&
                      editor->Mode_Lab->text() == QStringLiteral("Mode: 0x31");
            editor->RelativePosition_RBtn->click();
            checked = checked && editor->Mode_Lab->text() == QStringLiteral("Mode: 0x32");
            editor->OK_Btn->click();
        });
        button->click();
        QVERIFY(checked);
        // Relative position turns 0x31 into 0x32, which is 50 in the cell.
        QCOMPARE(cell(3, 6), QStringLiteral("50"));

        // Cancel changes nothing; another column removes the button.
        QTimer::singleShot(0, editor, [&] {
            // A change followed by Cancel must leave the cell at 50.
            editor->Geschwindigkeit_RBtn->click();
            editor->Abbrechen_Btn->click();
        });
        tab_->modeButton()->click();
        QCOMPARE(cell(3, 6), QStringLiteral("50"));
        tab_->Reftab_SG->setCurrentCell(6, 4);
        QVERIFY(!tab_->modeButton());
    }

    // A click sets the bits of its own group and keeps every other bit, whatever the other
    // groups show (0x03 shows as "absolute Position").
    void modeEditorClickChangesOnlyItsOwnGroup() {
        // A standalone editor, so the bit logic is tested without the grid.
        TInplace_Frm editor;
        const struct {
            std::int32_t mode;
            const char* button;
            std::int32_t expected;
        } cases[] = {
            {0x03, "ZeitGesamt_RBtn", 0x13},         {0x03, "Stoppen_RBtn", 0x23},
            {0x03, "ZeitNachAuftrag_RBtn", 0x03},    {0x03, "Fortfahren_RBtn", 0x03},
            {0x33, "ZeitNachAuftrag_RBtn", 0x23},    {0x33, "Fortfahren_RBtn", 0x13},
            {0x31, "RelativePosition_RBtn", 0x32},   {0x33, "Geschwindigkeit_RBtn", 0x30},
            {0x103, "AbsolutePosition_RBtn", 0x101}, {0x1C0, "Stoppen_RBtn", 0x1E0},
        };
        // For example, 0x33 with Fortfahren gives 0x13, and 0x1C0 with Stoppen gives 0x1E0. Bits
        // outside the clicked group, such as 0x100, survive.
        for (const auto& c : cases) {
            editor.setCell(4, 3, c.mode);
            auto* button = editor.findChild<QRadioButton*>(QString::fromLatin1(c.button));
            QVERIFY(button);
            button->click();
            QCOMPARE(editor.mode(), c.expected);
            // Upper-case hex padded to at least two digits, so 0x3 shows as "03" and 0x1E0 as
            // "1E0".
            QCOMPARE(editor.Mode_Lab->text(),
                     QStringLiteral("Mode: 0x%1")
                         .arg(QString::number(c.expected, 16).toUpper().rightJustified(2, u'0')));
        }
    }

    // A save that cannot be written leaves the old file byte for byte and says why.
    void failedSaveKeepsTheOldFileAndSaysWhy() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("blocks.ref"));
        const QByteArray old = "[RefValue]\r\n2/1=5\r\n";
        writeFile(path, old);
        fillTable();
        dialogs_->fileAnswers.push_back(path);
        {
            // The size limit holds only inside this scope, for the one save; the checks after it
            // run without it.
            const FileSizeLimit limit(100);
            tab_->SaveRefTab_Btn->click();
        }
        QCOMPARE(dialogs_->calls.back().kind, ScriptedDialogService::Kind::MessageBox);
        QCOMPARE(dialogs_->calls.back().text,
                 QStringLiteral("Cannot write %1: File too large").arg(path));
        QCOMPARE(dialogs_->calls.back().caption, QStringLiteral("Error"));
        QCOMPARE(dialogs_->calls.back().icon, MessageIcon::Stop);
        QCOMPARE(fileBytes(path), old);
        // No second file is left beside the old one.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"blocks.ref"});
    }

    // A cell the opened file held no value for shows 999999999, marked; Write never sends it but
    // ends there and names it. Once the user types a value, the whole table goes.
    void missingCellIsMarkedAndNeverSent() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("blocks.ref"));
        fillTable();
        dialogs_->fileAnswers.push_back(path);
        tab_->SaveRefTab_Btn->click();
        QByteArray bytes = fileBytes(path);
        // Row 4, column 4 is block 3's speed (100 + 3). The leading and trailing line breaks make
        // the match a whole line.
        QVERIFY(bytes.contains("\r\n4/4=103\r\n"));
        // Keeps one line break, so the keys on either side stay on separate lines.
        bytes.replace("\r\n4/4=103\r\n", "\r\n");
        writeFile(path, bytes);
        tab_->resetrefTab_Btn->click();
        dialogs_->fileAnswers.push_back(path);
        tab_->OpenRefTab_Btn->click();
        QCOMPARE(cell(4, 4), QStringLiteral("999999999"));
        // The filled background is the mark for a value the file did not hold.
        QVERIFY(tab_->Reftab_SG->item(4, 4)->background().style() != Qt::NoBrush);
        const std::int32_t oldSpeed = blockValue(3, 5);

        const std::size_t calls = dialogs_->calls.size();
        // Only exchanges after this index count as part of this write.
        const std::size_t from = recorder_->exchangeCount();
        tab_->writerefTab_Btn->click();
        waitForTheTransfer();
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Finish"));
        QCOMPARE(dialogs_->calls.size(), calls + 1);
        QCOMPARE(
            dialogs_->calls.back().text,
            QString::fromUtf8("Die geöffnete Datei enthält keinen Wert für Zeile 3, "
                              "Spalte 4: Das Schreiben endete dort, der Wert der Zelle wurde "
                              "nicht gesendet. Bitte den Wert eingeben und erneut schreiben."));
        QCOMPARE(dialogs_->calls.back().caption, QStringLiteral("Error"));
        std::vector<std::int32_t> sent;
        // Collects the values of every write request for parameter 20 made since the index taken
        // above.
        for (const ExchangeRecorder::Exchange& request : recorder_->writeRequestsFor(20, from)) {
            sent.push_back(request.value);
        }
        std::vector<std::int32_t> expected;
        for (int block = 1; block <= 3; ++block) {
            // Blocks 1 and 2 send all eight columns, and block 3 only columns 0 to 3, because the
            // write stops at its missing speed.
            for (int column = 0; column < (block < 3 ? 8 : 4); ++column) {
                expected.push_back(BlockValue(block, column).toInt());
            }
        }
        QCOMPARE(sent, expected);
        QCOMPARE(blockValue(3, 5), oldSpeed);

        // The user's own value clears the mark.
        tab_->Reftab_SG->item(4, 4)->setText(QStringLiteral("103"));
        // Typing a value removes the mark, and the next write goes through without any box.
        QCOMPARE(tab_->Reftab_SG->item(4, 4)->background().style(), Qt::NoBrush);
        tab_->writerefTab_Btn->click();
        waitForTheTransfer();
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Finish"));
        QCOMPARE(dialogs_->calls.size(), calls + 1);
        QCOMPARE(blockValue(3, 5), 103);
        QCOMPARE(blockValue(20, 8), 1020);
    }

    // Values the drive refuses do not end the write, but its end says how many and which first.
    void refusedValuesAreCountedAtTheEnd() {
        fillTable();
        const std::int32_t oldCurrent = blockValue(3, 8);
        // Row 4 is block 3, which is why the label names Zeile 3, Spalte 7.
        tab_->cells().setCell(7, 4, QStringLiteral("30000")); // above the drive's 20000 mA
        // Row 7 is block 6.
        tab_->cells().setCell(5, 7, QStringLiteral("-5"));    // a negative acceleration
        tab_->writerefTab_Btn->click();
        waitForTheTransfer();
        const QString expected = QString::fromUtf8(
            "Fertig: Vom Antrieb nicht übernommene Werte: 2, der erste in Zeile 3, Spalte 7");
        QTRY_COMPARE(tab_->Label5->text(), expected);
        // The label must keep the count after the transfer has ended and not be overwritten by a
        // later update.
        QTest::qWait(50);
        QCOMPARE(tab_->Label5->text(), expected);
        // The refused current leaves the drive's old value, while the write goes on to block 20.
        QCOMPARE(blockValue(3, 8), oldCurrent);
        QCOMPARE(blockValue(20, 8), 1020);
        QVERIFY(dialogs_->calls.empty());
    }

    void languageSwitchRetranslatesTitlesAndHint() {
        // Row 2, column 1: a block's position cell.
        tab_->Reftab_SG->setCurrentCell(2, 1);
        // Switches the main window's language, after which the titles and the hint are looked up
        // in language 0.
        main_->strip->Lan_Btn->click();
        QTRY_COMPARE(cell(2, 0), LookupText(0, "Zeit"));
        QCOMPARE(tab_->RefTabHinweis_Mem->toPlainText().split('\n').first(),
                 QStringLiteral("Attention!"));
        QCOMPARE(tab_->RefTabHinweis_Mem->toPlainText().split('\n').size(), 6);
    }

    void hintShowsOnceForTheFirstBlocks() {
        // Changes the current cell from row 3 column 1 to row 3 column 2 before the click, so the
        // click handler sees a new cell.
        tab_->Reftab_SG->setCurrentCell(3, 1);
        tab_->Reftab_SG->setCurrentCell(3, 2);
        tab_->Reftab_SGClick();
        QVERIFY(tab_->RefTabHinweis_Mem->isVisible());
        QCOMPARE(tab_->RefTabHinweis_Mem->toPlainText().split('\n').size(), 6);
        QCOMPARE(tab_->RefTabHinweis_Mem->toPlainText().split('\n').first(),
                 QStringLiteral("Achtung!"));
        // Moving to row 6 hides the hint again.
        tab_->Reftab_SG->setCurrentCell(6, 2);
        QVERIFY(!tab_->RefTabHinweis_Mem->isVisible());
    }

    void movingRowFiveToRowTwoRenumbers() {
        fillTable();
        // Drags logical row 5 (block 4) to visual position 2.
        tab_->Reftab_SG->verticalHeader()->moveSection(5, 2);
        // The header ends up unmoved, because the tab moves the row data instead: row 2 now holds
        // block 4 and row 3 holds block 1.
        QCOMPARE(tab_->Reftab_SG->verticalHeader()->visualIndex(5), 5);
        QCOMPARE(cell(1, 2), BlockValue(4, 1));
        QCOMPARE(cell(1, 3), BlockValue(1, 1));
        // Column 0 counts 1 to 20 again after the move.
        for (int row = 2; row < 22; ++row) {
            QCOMPARE(cell(0, row), QString::number(row - 1));
        }
    }

    void nonIntegerCellIsMarked() {
        // "1,5" is not an integer, so the cell is marked; "15" clears the mark.
        tab_->Reftab_SG->item(4, 2)->setText(QStringLiteral("1,5"));
        QVERIFY(tab_->Reftab_SG->item(4, 2)->background().style() != Qt::NoBrush);
        tab_->Reftab_SG->item(4, 2)->setText(QStringLiteral("15"));
        QCOMPARE(tab_->Reftab_SG->item(4, 2)->background().style(), Qt::NoBrush);
    }

    // Blocks 5 to 7 written here, started from the Position tab's block selection: the drive
    // runs them in order, the monitor shows the active block in HZSW, and the drive halts at
    // block 7's target.
    void blockProgramRunsOnTheDrive() {
        // Reads the drive's table first, so rows outside the program keep what the drive already
        // holds.
        tab_->readrefTab_Btn->click();
        waitForTheTransfer();
        const struct {
            int row;
            int position;
            int mode;
        } program[] = {{6, 2000, 0x01}, {7, 4000, 0x01}, {8, 1000, 0x21}};
        for (const auto& block : program) {
            tab_->cells().setCell(1, block.row, QString::number(block.position));
            // Each block dwells 400 ms at its target.
            tab_->cells().setCell(2, block.row, QStringLiteral("800"));
            tab_->cells().setCell(3, block.row, QString::number(block.mode));
            // Columns 4 to 7 are copied from block 4 (row 5), and the speed is then set over the
            // copy.
            for (int column = 4; column < 8; ++column) {
                tab_->cells().setCell(column, block.row, cell(column, 5));
            }
            // Half of block 4's speed: motor 563 cannot carry the friction of the full speed
            // within the current limit, and the drive would trip its over-current protection.
            tab_->cells().setCell(4, block.row, QStringLiteral("5000"));
        }
        tab_->writerefTab_Btn->click();
        waitForTheTransfer();
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Finish"));

        PositionTab& position = *main_->TabSheet1;
        main_->PageControl1->setCurrentWidget(&position);
        QSet<QString> shownBlocks;
        QTimer monitor;
        connect(&monitor, &QTimer::timeout, this,
                [&] { shownBlocks.insert(position.HZSW_Lab->text().left(9)); });
        monitor.start(5);
        Choose(position.BlockAus_CB, 5);
        Choose(position.STW_CB, 1);
        // At rest within the positioning window (10 units) of the target.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(DriveValue(40) - 1000) <= 10, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shownBlocks.contains(QStringLiteral("HZSW 0x07")), 10000);
        // Still within the window a second later: the drive has halted rather than passing through
        // the target.
        QTest::qWait(1000);
        monitor.stop();
        QVERIFY(std::abs(DriveValue(40) - 1000) <= 10);
        std::vector<int> blocks = recorder_->blocks();
        // Drops everything recorded before block 5 first appears, such as blocks reported during
        // the read.
        blocks.erase(blocks.begin(), std::find(blocks.begin(), blocks.end(), 5));
        QCOMPARE(blocks, (std::vector<int>{5, 6, 7}));
        QVERIFY(position.HZSW_Lab->text().startsWith(QStringLiteral("HZSW 0x07")));
    }

    // On a line that keeps the pace of a real bus the read takes seconds: the window answers
    // throughout, shows its progress, and Stop ends the transfer at once.
    // The user comes from the Position tab, whose monitoring pass still holds the bus lock for
    // its parameter reads when the read starts.
    void readOnARealTimeLineNeverStallsAndStopsAtOnce() {
        // Restarts on a real-time line, because on the fast line the read would end before Stop
        // could be checked.
        restartOnARealTimeLine();
        main_->PageControl1->setCurrentWidget(main_->TabSheet1);
        // Gives the Position tab time to start its monitoring pass before switching back.
        QTest::qWait(300);
        // Started before the tab switch, so that any stall in the switch and the read is measured.
        StallMonitor stalls;
        stalls.start();
        main_->PageControl1->setCurrentWidget(tab_);
        // Stays -1 until the action has run; the wait below polls on that.
        qint64 stopMs = -1;
        std::size_t exchangesBeforeStop = 0;
        QString shownWhileRunning;
        // After three blocks, the action notes the label and the exchange count, clicks Stop, and
        // pumps events until the transfer ends or 5 s have passed.
        whenTheBlocksAreDone(3, [&] {
            shownWhileRunning = tab_->Label5->text();
            exchangesBeforeStop = recorder_->exchangeCount();
            QElapsedTimer stopping;
            stopping.start();
            tab_->CancelrefTab_Btn->click();
            while (tab_->transferRunning() && stopping.elapsed() < 5000) {
                QCoreApplication::processEvents();
                QThread::msleep(1);
            }
            stopMs = stopping.elapsed();
        });
        tab_->readrefTab_Btn->click();
        QTRY_VERIFY_WITH_TIMEOUT(stopMs >= 0, 20000);
        QVERIFY2(stalls.maxStallMs() <= StallMonitor::kMaxStallMs,
                 qPrintable(stalls.failureText()));
        // The request already on the bus gets its answer (two cycles of 50 ms at most), and no
        // other request follows it: the transfer ends within 100 ms plus one bus cycle.
        QVERIFY2(stopMs <= 150,
                 qPrintable(QStringLiteral("the transfer ended %1 ms after Stop").arg(stopMs) +
                            MachineLoadText()));
        // At most one request, the one already on the bus when Stop came, may follow the Stop.
        QVERIFY2(recorder_->requestsFrom(exchangesBeforeStop) <= 1,
                 qPrintable(QString::number(recorder_->requestsFrom(exchangesBeforeStop))));
        QVERIFY(shownWhileRunning.startsWith(LookupText(1, "read")));
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Stop"));
        QCOMPARE(cell(1, 21), QString());
    }

    void closeDuringAReadEndsWithinASecondWithTheStartBitCleared() {
        restartOnARealTimeLine();
        tab_->readrefTab_Btn->click();
        // A progress of 2 or more shows the transfer is underway when the close comes.
        QTRY_VERIFY_WITH_TIMEOUT(tab_->ProgressBar1->value() >= 2, 20000);
        QVERIFY(tab_->transferRunning());
        CloseEndsWithinASecondWithTheStartBitCleared(*main_, *recorder_);
        // The close must also release the session's block-table thread.
        QVERIFY(!main_->session().blockTableThread);
    }

    void closeDuringAWriteEndsWithinASecondWithTheStartBitCleared() {
        restartOnARealTimeLine();
        fillTable();
        tab_->writerefTab_Btn->click();
        QTRY_VERIFY_WITH_TIMEOUT(tab_->ProgressBar1->value() >= 2, 20000);
        QVERIFY(tab_->transferRunning());
        CloseEndsWithinASecondWithTheStartBitCleared(*main_, *recorder_);
        QVERIFY(!main_->session().blockTableThread);
    }

private:
    // The settings are stored and the recorder installed before the program starts, so it reads
    // those settings and talks through the recorder.
    void startProgram(vline::TimingMode timing) {
        home_ = FreshCase(timing);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        recorder_ = BlockRecorder::Install();
        dialogs_ = std::make_unique<ScriptedDialogService>();
        program_ = std::make_unique<TrelvikProgram>(*dialogs_, kNoSplash);
        QVERIFY(program_->start());
        main_ = program_->mainWindow();
        tab_ = main_->TabSheet3;
        // Connects to the drive; the check below needs the link to be up.
        main_->Init_BtnClick();
        QVERIFY(main_->session().link.facade());
        main_->PageControl1->setCurrentWidget(tab_);
        LetMonitoringPassEnd();
        // Tests begin only after the tab's label shows Finish.
        QTRY_COMPARE(tab_->Label5->text(), LookupText(1, "Finish"));
    }

    // Tears down the running program before starting a new one with the other timing.
    void restartOnARealTimeLine() {
        cleanup();
        startProgram(vline::TimingMode::RealTime);
    }

    // The transfer runs on the block-table thread; the click returns at once.
    void waitForTheTransfer() { QTRY_VERIFY_WITH_TIMEOUT(!tab_->transferRunning(), 30000); }

    // Acts from the event loop once the transfer has done the given number of blocks, whether
    // the click that started it has returned or not. Not for a close: a timer may fire inside a
    // hand-over of the cyclic thread, which the close then waits for.
    void whenTheBlocksAreDone(int blocks, std::function<void()> action) {
        // Parented to the test object, so it is not leaked if the action never fires.
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, blocks, action = std::move(action)] {
            // The progress bar counts finished blocks, so its value is the block count.
            if (tab_->ProgressBar1->value() >= blocks) {
                poll->deleteLater();
                // Stopped before the action, so the action runs only once even if it pumps events.
                poll->stop();
                action();
            }
        });
        poll->start(5);
    }

    // Takes (column, row), the reverse of QTableWidget::item(row, column).
    QString cell(int column, int row) const { return tab_->Reftab_SG->item(row, column)->text(); }

    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        // Gives an empty array when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Column 0 is left as it is, since it holds the block numbers.
    void fillTable() {
        for (int row = 2; row < 22; ++row) {
            for (int column = 1; column < 8; ++column) {
                tab_->cells().setCell(column, row, BlockValue(row - 1, column));
            }
        }
    }

    // A value of a block as the drive holds it, asked for over the bus.
    std::int32_t blockValue(int block, int element) {
        // Holds the bus lock, so no other traffic gets between selecting the block through 2001
        // and reading element `element` of parameter 20.
        DriveLink& link = main_->session().link;
        const CriticalSectionLock lock = link.hold();
        link.write(2001, block);
        return link.read(20, element, true).value;
    }

    std::unique_ptr<TestHome> home_;
    std::shared_ptr<BlockRecorder> recorder_;
    std::unique_ptr<ScriptedDialogService> dialogs_;
    std::unique_ptr<TrelvikProgram> program_;
    // main_ and tab_ are owned by program_ and are set again on each start.
    TMain_Frm* main_ = nullptr;
    BlockTableTab* tab_ = nullptr;
};
int main(int argc, char** argv) {
    // The embedded drive answers at once.
    qputenv("TRELVIK_VLINE_TIMING", "fast");
    // The variable is set before the application exists, so the program sees it when it starts.
    QApplication application(argc, argv);
    BlockTableTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BlockTableTabTest.moc"
