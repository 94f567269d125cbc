/*
 * Tests the trace window, the trigger mask, the manual process-data window and the bus scan inside
 * the whole program. Some tests start the program without a connection and feed telegrams straight
 * into TTrace_Frm. Others connect through ConnectedProgram, so that monitoring and recorder
 * exchanges come from the embedded drive. Each test runs on a fresh TestHome with stored settings,
 * and cleanup destroys the connected program, then the plain one, then the dialog service they
 * reference. program() returns whichever program the test started, so the helpers work in both
 * modes.
 */
#include "ConnectionStrip.h"
#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "MainMenu.h"
#include "TMask_Frm.h"
#include "TNetScan_Frm.h"
#include "TPZDManu_Frm.h"
#include "TRadioGroup.h"
#include "TTrace_Frm.h"
#include "Texts.h"
#include "VirtualLine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace gui_test;

namespace {

const QStringList kNoSplash = {QStringLiteral("tools_diagnostics_gui_tests"),
                               QStringLiteral("/NOSPLASH")};

// A missing window aborts the run through qFatal, so the tests never work on a null pointer.
template <typename Window> Window* Find(TrelvikProgram& program, const char* name) {
    auto* window = qobject_cast<Window*>(program.window(QString::fromLatin1(name)));
    if (!window) {
        qFatal("no window %s", name);
    }
    return window;
}

// Builds a PPO2 telegram in which only PKE and the first process word vary. PZD6 is always 0x0102,
// so the last column of a full line reads 0102.
PPO2 Telegram(std::int16_t pke, std::int16_t controlWord) {
    PPO2 telegram;
    telegram.PKE = pke;
    telegram.PZD1 = controlWord;
    telegram.PZD6 = 0x0102;
    return telegram;
}

QStringList Lines(TTrace_Frm& trace) {
    // The model is refreshed first, so telegrams traced since the last refresh are included in the
    // lines.
    trace.refresh();
    QStringList lines;
    for (int row = 0; row < trace.model().rowCount(); ++row) {
        lines << trace.model().lineText(row);
    }
    return lines;
}

QString ReadFile(const QString& name) {
    QFile file(name);
    // A file that cannot be opened reads as an empty string, so a following comparison fails
    // instead of throwing.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// The heading of a full PPO2 trace. With a blank line after it, it forms the
// TraceModel::kHeaderRows rows that open every trace.
const QString kPPO2Header = QStringLiteral("Dr PKE  IND  PWE2 PWE1 PZD1 PZD2 PZD3 PZD4 PZD5 PZD6");

} // namespace

// The trace, the trigger mask, the manual process data and the bus scan, in the program.
class DiagnosticsWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Only the home and the settings are prepared here. Each test chooses start() or connect()
    // itself, and may first store its own settings.
    void init() {
        home_ = FreshCase(vline::TimingMode::Fast);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
    }

    void cleanup() {
        // The connected program is destroyed before the plain one and the dialog service, because
        // both programs hold a reference to their dialog service.
        connected_.reset();
        program_.reset();
        dialogs_.reset();
    }

    // Trace and mask without a connection: the test offers the telegrams itself.
    void traceRecordsOnlyWhileVisibleAndRecording() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->TraceSent(Telegram(0x1027, 0x047F), 1); // hidden: dropped
        trace->show();
        // The last argument is the recording flag: with 0 the telegram is shown nowhere, even
        // though the window is visible.
        trace->TraceSent(Telegram(0x1027, 0x047F), 0); // not active
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        trace->TraceReceived(Telegram(0x2027, static_cast<std::int16_t>(0xB337)), 1);
        QCOMPARE(Lines(*trace),
                 (QStringList{kPPO2Header, QString(),
                              "Tx 1027 0000 0000 0000 047F 0000 0000 0000 0000 0102",
                              "Rx 2027 0000 0000 0000 B337 0000 0000 0000 0000 0102"}));

        // The next lines follow the telegram type; the heading waits for the next clearing.
        program().mainWindow()->strip->RadioGroup1->setItemIndex(0);
        trace->TraceSent(Telegram(0x1028, 0x047F), 1);
        QCOMPARE(Lines(*trace).last(), QStringLiteral("Tx 1028 0000 0000 0000 047F 0000"));
        QCOMPARE(Lines(*trace).first(), kPPO2Header);
        trace->CleanUp_Btn->click();
        QCOMPARE(Lines(*trace),
                 (QStringList{QStringLiteral("Dr PKE  IND  PWE2 PWE1 PZD1 PZD2"), QString()}));

        // Hiding drops what comes meanwhile; showing again starts with a new heading.
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        trace->Close_Btn->click();
        trace->TraceSent(Telegram(0x1029, 0x047F), 1);
        trace->show();
        // Only the heading rows remain. Neither the telegram sent before closing nor the one sent
        // while hidden is kept.
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows);
    }

    void theViewFiltersCopiesExportsAndCountsWhatTheRingDropped() {
        // A capacity of 4 keeps the newest four of the six telegrams sent below, Tx 1028, Rx 1028,
        // Tx 1029 and Rx 1029, so two are counted as dropped.
        StoreSettings({{"TraceCapacity", 4}});
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        for (int n = 0; n < 3; ++n) {
            trace->TraceSent(Telegram(static_cast<std::int16_t>(0x1027 + n), 0x047F), 1);
            trace->TraceReceived(Telegram(static_cast<std::int16_t>(0x2027 + n), 0x0337), 1);
        }
        trace->refresh();
        QCOMPARE(trace->Dropped_Lab->text(), QStringLiteral("2 verworfen"));
        trace->Rx_CB->setChecked(false);
        QCOMPARE(Lines(*trace).mid(TraceModel::kHeaderRows),
                 (QStringList{"Tx 1028 0000 0000 0000 047F 0000 0000 0000 0000 0102",
                              "Tx 1029 0000 0000 0000 047F 0000 0000 0000 0000 0102"}));
        trace->Rx_CB->setChecked(true);
        // The search matches regardless of case and hits only the last received line.
        trace->Search_ED->setText(QStringLiteral("rx 2029"));
        QCOMPARE(Lines(*trace).mid(TraceModel::kHeaderRows),
                 QStringList{"Rx 2029 0000 0000 0000 0337 0000 0000 0000 0000 0102"});
        trace->Search_ED->clear();
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows + 4);

        // Selecting row 0, the heading, and row 3, the first data row after the two heading rows
        // plus one, copies exactly those two lines with a newline after each.
        trace->Trace_Mem->selectRow(0);
        trace->Trace_Mem->selectionModel()->select(
            trace->model().index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        trace->copySelection();
        QCOMPARE(QApplication::clipboard()->text(),
                 kPPO2Header + "\nRx 2028 0000 0000 0000 0337 0000 0000 0000 0000 0102\n");

        QTemporaryDir folder;
        const QString text = folder.filePath(QStringLiteral("trace.txt"));
        const QString csv = folder.filePath(QStringLiteral("trace.csv"));
        // Each export click takes the next file answer: first the text file, then the CSV file.
        dialogs_->fileAnswers = {text, csv};
        trace->Rx_CB->setChecked(false); // the export holds the whole trace all the same
        trace->Export_Btn->click();
        trace->Export_Btn->click();
        // Two heading rows, four data lines, and an empty part after the final newline make seven
        // parts.
        QCOMPARE(ReadFile(text).split('\n').size(), 2 + 4 + 1);
        QVERIFY(ReadFile(text).startsWith(kPPO2Header + "\n\nTx 1028"));
        const QStringList rows = ReadFile(csv).split('\n');
        // The CSV has one heading row, four data rows and a trailing empty part. rows[2] is the
        // second data row, Rx 2028.
        QCOMPARE(rows.size(), 1 + 4 + 1);
        QVERIFY2(rows[2].contains(
                     QStringLiteral(",Rx,2028,0000,0000,0000,0337,0000,0000,0000,0000,0102,")),
                 qPrintable(rows[2]));
    }

    void aFailedExportKeepsTheOldFileAndSaysWhy() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        // 200 lines are far more than the 1024-byte limit below allows, so the export must fail
        // partway through.
        for (int n = 0; n < 200; ++n) {
            trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        }
        trace->refresh();
        QTemporaryDir folder;
        for (const QString& name : {QStringLiteral("trace.txt"), QStringLiteral("trace.csv")}) {
            const QString path = folder.filePath(name);
            const QByteArray old = "the trace of yesterday\n";
            {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            }
            dialogs_->calls.clear();
            dialogs_->fileAnswers = {path};
            {
                // The limit lasts only for this block, so the file checks after it are not
                // restricted.
                const FileSizeLimit limit(1024);
                trace->Export_Btn->click();
            }
            QCOMPARE(ReadFile(path).toLatin1(), old);
            // Only the old file remains in the folder; no partial or hidden file is left behind by
            // the failed export.
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
            QCOMPARE(dialogs_->calls.size(), std::size_t{2});
            // The error box is the second recorded call. It names the path in both languages and
            // uses the stop icon.
            const ScriptedDialogService::Call& box = dialogs_->calls[1];
            QCOMPARE(box.text, QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.\n"
                                              "Cannot write %1: File too large")
                                   .arg(path));
            QCOMPARE(box.icon, MessageIcon::Stop);
            QFile::remove(path);
        }
    }

    // A capacity the memory cannot hold would end the program at its start.
    void aTraceCapacityAboveTheMaximumIsLoweredWithOneMessage() {
        StoreSettings({{"TraceCapacity", 2000000000}});
        start();
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].text,
                 QStringLiteral("Die Einstellung TraceCapacity = 2000000000 ist zu gross; der "
                                "Trace behält höchstens 10000000 Telegramme."));
        QCOMPARE(dialogs_->calls[0].icon, MessageIcon::Warning);
        // The capacity actually used is the maximum, the same value the warning gives.
        QCOMPARE(Find<TTrace_Frm>(program(), "Trace_Frm")->model().capacity(),
                 std::size_t{TTrace_Frm::kMaxCapacity});
    }

    void theWindowRefreshesOnlyWhenTelegramsCameIn() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        QVERIFY(!trace->refreshPending());
        // The spy counts batches of inserted rows in the model behind the window.
        QSignalSpy inserted(&trace->model(), &QAbstractItemModel::rowsInserted);
        for (int n = 0; n < 3; ++n) {
            trace->TraceSent(Telegram(static_cast<std::int16_t>(0x1027 + n), 0x047F), 1);
        }
        QVERIFY(trace->refreshPending());
        // The three lines come in one batch, by the window's own refresh.
        QTRY_COMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), TraceModel::kHeaderRows);
        QCOMPARE(inserted.first().at(2).toInt(), TraceModel::kHeaderRows + 2);
        // Nothing new: nothing waits to run.
        QVERIFY(!trace->refreshPending());
        QCoreApplication::processEvents();
        QVERIFY(!trace->refreshPending());
        QCOMPARE(inserted.count(), 1);
        trace->TraceReceived(Telegram(0x2027, 0x0337), 1);
        QVERIFY(trace->refreshPending());
        trace->Close_Btn->click();
        // Closing the window also cancels the refresh that was pending for the received telegram.
        QVERIFY(!trace->refreshPending());
    }

    void theCellsLookAsTheStylePaintsThem() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        trace->Time_CB->setChecked(true);
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        // The selected row is the received telegram with PKE 0x7027, so the comparison also covers
        // a selected line.
        trace->TraceReceived(Telegram(0x7027, static_cast<std::int16_t>(0xB337)), 1);
        trace->refresh();
        trace->Trace_Mem->selectRow(TraceModel::kHeaderRows + 1);
        const QImage painted = trace->Trace_Mem->viewport()->grab().toImage();
        // The default delegate lives on the stack, so the window's own delegate is put back before
        // it goes out of scope.
        QStyledItemDelegate style;
        QAbstractItemDelegate* own = trace->Trace_Mem->itemDelegate();
        trace->Trace_Mem->setItemDelegate(&style);
        const QImage expected = trace->Trace_Mem->viewport()->grab().toImage();
        trace->Trace_Mem->setItemDelegate(own);
        // The window's delegate must paint pixel for pixel what the default styled delegate
        // paints.
        QCOMPARE(painted, expected);
    }

    void theViewFollowsTheEndUnlessTheUserScrolledUp() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        QScrollBar* bar = trace->Trace_Mem->verticalScrollBar();
        // A hundred lines per feed make the view scrollable, with a maximum above zero after the
        // first feed.
        const auto feed = [trace] {
            for (int n = 0; n < 100; ++n) {
                trace->TraceSent(Telegram(0x1027, 0x047F), 1);
            }
            trace->refresh();
        };
        feed();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        feed();
        QCOMPARE(bar->value(), bar->maximum());
        // Once the user has moved away from the end, new lines keep the position at 10. Returning
        // to the maximum resumes following.
        bar->setValue(10);
        feed();
        QCOMPARE(bar->value(), 10);
        bar->setValue(bar->maximum());
        feed();
        QCOMPARE(bar->value(), bar->maximum());
    }

    void pausingTwiceRestoresTheCaption() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        const QColor normal = trace->Break_Btn->palette().color(QPalette::ButtonText);
        QCOMPARE(trace->Break_Btn->text(), QStringLiteral("Pause"));
        trace->Break_Btn->click();
        QCOMPARE(trace->Break_Btn->text(), QStringLiteral("Pause ON!"));
        // While paused, the caption changes and the text turns green (0, 0x80, 0). Telegrams sent
        // in that time are not recorded.
        QCOMPARE(trace->Break_Btn->palette().color(QPalette::ButtonText), QColor(0, 0x80, 0));
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows);
        trace->Break_Btn->click();
        QCOMPARE(trace->Break_Btn->text(), QStringLiteral("Pause"));
        // The second click restores both the caption and the colour read before pausing.
        QCOMPARE(trace->Break_Btn->palette().color(QPalette::ButtonText), normal);
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows + 1);
    }

    void theMaskHoldsTheRecordingBackUntilItsTelegram() {
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        TMask_Frm* mask = Find<TMask_Frm>(program(), "Mask_Frm");
        trace->show();
        trace->Mask_Btn->click();
        QVERIFY(mask->isVisible());
        // Column 4 is PZD1, the control or status word. The text may use a lowercase 0x form.
        mask->edits[4]->setText(QStringLiteral("0xb337"));
        mask->boxes[4]->setChecked(true);
        mask->Start_Btn->click();
        QVERIFY(mask->armed());
        // Starting arms the mask and hides its window.
        QVERIFY(!mask->isVisible());
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        trace->TraceReceived(Telegram(0x2027, 0x0337), 1);
        // Telegrams that do not match are not recorded while the mask is armed.
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows);
        trace->TraceReceived(Telegram(0x2027, static_cast<std::int16_t>(0xB337)), 1);
        QVERIFY(!mask->armed());
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        // The matching telegram itself is the first line recorded, and later telegrams are
        // recorded normally after the mask disarms.
        QCOMPARE(Lines(*trace).mid(TraceModel::kHeaderRows),
                 (QStringList{"Rx 2027 0000 0000 0000 B337 0000 0000 0000 0000 0102",
                              "Tx 1027 0000 0000 0000 047F 0000 0000 0000 0000 0102"}));

        // A character that is no hexadecimal digit never matches.
        trace->CleanUp_Btn->click();
        // The text "B33G" contains a character that is not hex. The mask stays armed through a
        // telegram that would otherwise match.
        mask->edits[4]->setText(QStringLiteral("B33G"));
        mask->show();
        mask->Start_Btn->click();
        trace->TraceReceived(Telegram(0x2027, static_cast<std::int16_t>(0xB337)), 1);
        QVERIFY(mask->armed());
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows);
        // Closing the window by its title bar disarms it.
        mask->show();
        mask->close();
        QVERIFY(!mask->armed());
        trace->TraceReceived(Telegram(0x2027, 0x0001), 1);
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows + 1);

        // With no box checked the first telegram records and disarms.
        trace->CleanUp_Btn->click();
        mask->boxes[4]->setChecked(false);
        mask->show();
        mask->Start_Btn->click();
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        QVERIFY(!mask->armed());
        QCOMPARE(Lines(*trace).size(), TraceModel::kHeaderRows + 1);
    }

    void withPPO1TheMaskIgnoresTheLastFourColumns() {
        StoreSettings({{"PPO", 0}});
        start();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        TMask_Frm* mask = Find<TMask_Frm>(program(), "Mask_Frm");
        trace->show();
        trace->Mask_Btn->click();
        // Columns 6 to 9 are PZD3 to PZD6, which PPO1 lacks, so their edits and boxes are
        // disabled.
        for (int column = 6; column < 10; ++column) {
            QVERIFY(!mask->edits[column]->isEnabled());
            QVERIFY(!mask->boxes[column]->isEnabled());
            mask->boxes[column]->setChecked(true); // still checked: they must not count
            mask->edits[column]->setText(QStringLiteral("FFFF"));
        }
        mask->edits[0]->setText(QStringLiteral("1027"));
        mask->boxes[0]->setChecked(true);
        mask->Start_Btn->click();
        // Only the PKE condition counts. The telegram matches although its PZD3 to PZD6 do not
        // equal FFFF.
        trace->TraceSent(Telegram(0x1027, 0x047F), 1);
        QVERIFY(!mask->armed());
        QCOMPARE(Lines(*trace).mid(TraceModel::kHeaderRows),
                 QStringList{"Tx 1027 0000 0000 0000 047F 0000"});
    }

    void traceRecordsTheMonitoringInBothDirections() {
        connect();
        TTrace_Frm* trace = Find<TTrace_Frm>(program(), "Trace_Frm");
        trace->show();
        // Waits until the monitoring has produced more than eight lines, then pauses so the list
        // no longer changes while it is checked.
        QTRY_VERIFY(Lines(*trace).size() > TraceModel::kHeaderRows + 8);
        trace->Break_Btn->click();
        const QStringList lines = Lines(*trace).mid(TraceModel::kHeaderRows);
        // The expected words are the link's current control and status words as four uppercase hex
        // digits, for example 0x047F as "047F".
        const std::uint16_t controlWord = program().mainWindow()->session().link.controlWord();
        const QString stw =
            QStringLiteral("%1").arg(controlWord, 4, 16, QLatin1Char('0')).toUpper();
        const std::uint16_t status = program().mainWindow()->session().link.statusWord();
        const QString zsw = QStringLiteral("%1").arg(status, 4, 16, QLatin1Char('0')).toUpper();
        int sent = 0;
        int received = 0;
        for (const QString& line : lines) {
            const QStringList words = line.split(QLatin1Char(' '));
            // A PPO2 line has the direction plus ten words: PKE, IND, PWE2, PWE1 and PZD1 to PZD6.
            // words[5] is PZD1.
            QCOMPARE(words.size(), 11);
            for (const QString& word : words.mid(1)) {
                QVERIFY2(word.size() == 4 && word.toUpper() == word, qPrintable(line));
            }
            if (words[0] == QLatin1String("Tx")) {
                ++sent;
                QCOMPARE(words[5], stw);
                // The monitoring only reads: request value or array value.
                QVERIFY2(words[1].startsWith(QLatin1Char('1')) ||
                             words[1].startsWith(QLatin1Char('6')),
                         qPrintable(line));
            } else {
                QCOMPARE(words[0], QStringLiteral("Rx"));
                ++received;
                QCOMPARE(words[5], zsw);
            }
        }
        // Both directions must appear several times, so the trace recorded the cyclic exchange in
        // both directions.
        QVERIFY(sent > 3);
        QVERIFY(received > 3);
    }

    void manualProcessDataReachTheDrive() {
        connect();
        TMain_Frm* main = program().mainWindow();
        DriveLink& link = main->session().link;
        {
            // The lock is held only for this block, while the control word and PZD6 are set
            // together.
            const CriticalSectionLock lock = link.hold();
            link.setControlWord(0x047F);
            link.setOutgoingWord(&PPO2::PZD6, static_cast<std::int16_t>(0x8001));
        }
        TPZDManu_Frm* pzd = Find<TPZDManu_Frm>(program(), "PZDManu_Frm");
        main->TabSheet1->ShowPZD_Btn->click();
        QVERIFY(pzd->isVisible());
        QCOMPARE(pzd->edits[0]->text(), QStringLiteral("0x047F"));
        // PZD6 was set to the signed word 0x8001, and the window shows it sign-extended as
        // 0xFFFF8001.
        QCOMPARE(pzd->edits[5]->text(), QStringLiteral("0xFFFF8001"));
        QCOMPARE(pzd->Telegramm_Lab->text(), QStringLiteral("Telegramm: PPO2"));
        QVERIFY(!pzd->Ueber_Btn->isEnabled());
        // The status word label changes once the first answer of the drive arrives.
        QTRY_VERIFY(pzd->ZSW_Lab->text() != QLatin1String("ZSW:"));

        // OFF2 stays active in 0x2345, so the drive cannot move.
        const struct {
            int edit;
            const char* text;
            std::uint16_t outgoing;
        } words[] = {
            {0, "12345", 0x2345},  {1, "0x0022", 0x0022}, {2, "7777", 0x7777},
            {3, "0XfFfF", 0xFFFF}, {4, "0", 0x0000},      {5, "0x0abc", 0x0ABC},
        };
        for (const auto& word : words) {
            pzd->edits[word.edit]->setText(QString::fromLatin1(word.text));
        }
        QVERIFY(pzd->Ueber_Btn->isEnabled());
        pzd->Ueber_Btn->click();
        QVERIFY(pzd->Ueber_Btn->isEnabled());
        QVERIFY(connected_->dialogs.calls.empty());
        const PPO2 outgoing = link.outgoing();
        for (const auto& word : words) {
            // Word 4 + n of the outgoing telegram holds the (n + 1)th edit, because PKE, IND, PWE2
            // and PWE1 come before PZD1.
            QCOMPARE(static_cast<std::uint16_t>(outgoing.word(4 + word.edit)), word.outgoing);
        }
        // PZD1 and PZD6 reach the drive; the facade's set-point takes PZD3's place.
        QTRY_COMPARE(connected_->recorder->lastWord(1), std::uint16_t{0x2345});
        QTRY_COMPARE(connected_->recorder->lastWord(6), std::uint16_t{0x0ABC});
        // Word 3 is not checked against the edit, because the facade puts its set-point there.
        QVERIFY(connected_->recorder->lastWord(3) != 0x7777);
    }

    // A text that is not a hexadecimal word is refused with a box that names its word; no word
    // of the telegram changes, so the drive keeps the control word it had.
    void aTextThatIsNoHexadecimalWordIsRefusedAndNothingIsSent() {
        connect();
        TMain_Frm* main = program().mainWindow();
        DriveLink& link = main->session().link;
        {
            const CriticalSectionLock lock = link.hold();
            link.setControlWord(0x0406);
        }
        TPZDManu_Frm* pzd = Find<TPZDManu_Frm>(program(), "PZDManu_Frm");
        main->TabSheet1->ShowPZD_Btn->click();
        const PPO2 before = link.outgoing();
        const struct {
            int edit;
            const char* text;
        } refused[] = {
            {0, ""},          {0, "0x047F "}, {0, " 047F"}, {0, "047G"},  {0, "0x"},
            {0, "123456789"}, {3, "12:3"},    {5, "-1"},    {2, "0x1 2"},
        };
        for (const auto& c : refused) {
            const QString text = QString::fromLatin1(c.text);
            // All edits are reset to a valid word first, so exactly one edit holds the refused
            // text.
            for (int n = 0; n < TPZDManu_Frm::kWordCount; ++n) {
                pzd->edits[n]->setText(QStringLiteral("0x047F"));
            }
            pzd->edits[c.edit]->setText(text);
            connected_->dialogs.calls.clear();
            const std::size_t from = connected_->recorder->exchangeCount();
            pzd->Ueber_Btn->click();
            QCOMPARE(connected_->dialogs.calls.size(), std::size_t{1});
            const auto& box = connected_->dialogs.calls[0];
            // The box names the edit as PZD plus its position counted from 1, for example PZD4 for
            // edit 3.
            QCOMPARE(box.text,
                     QStringLiteral("PZD%1: ").arg(c.edit + 1) + Texts::text("HexWordNeeded"));
            QCOMPARE(box.caption, QStringLiteral("Error"));
            QCOMPARE(box.icon, MessageIcon::Stop);
            const PPO2 after = link.outgoing();
            for (int word = 4; word < 4 + TPZDManu_Frm::kWordCount; ++word) {
                QVERIFY2(after.word(word) == before.word(word), c.text);
            }
            // Waits for several more exchanges, so the telegrams actually sent after the refusal
            // are the ones checked.
            QTRY_VERIFY(connected_->recorder->exchangeCount() > from + 3);
            const auto exchanges = connected_->recorder->exchanges();
            for (std::size_t i = from; i < exchanges.size(); ++i) {
                QCOMPARE(exchanges[i].controlWord, std::uint16_t{0x0406});
            }
        }
    }

    void withPPO1TheLastFourEditsAreOffButStillTransferred() {
        connect(0);
        TPZDManu_Frm* pzd = Find<TPZDManu_Frm>(program(), "PZDManu_Frm");
        pzd->show();
        QCOMPARE(pzd->Telegramm_Lab->text(), QStringLiteral("Telegramm: PPO1"));
        // Under PPO1 only the first two edits are enabled.
        for (int n = 2; n < TPZDManu_Frm::kWordCount; ++n) {
            QVERIFY(!pzd->edits[n]->isEnabled());
        }
        pzd->edits[1]->setText(QStringLiteral("0x0033"));
        pzd->edits[4]->setText(QStringLiteral("0x5555"));
        pzd->Ueber_Btn->click();
        // The disabled PZD5 edit is still transferred into the outgoing telegram. The drive still
        // receives PZD2 from the enabled edit 1.
        QCOMPARE(program().mainWindow()->session().link.outgoing().PZD5, std::int16_t{0x5555});
        QTRY_COMPARE(connected_->recorder->lastWord(2), std::uint16_t{0x0033});
    }

    void scanListsTheStationsOnTheLine() {
        vline::VirtualLine& line = vdrive::EmbeddedLine::line();
        // The extra master and slave are added before the program starts, so the scan finds them
        // next to the main master 1 and the drive at 3.
        QCOMPARE(line.addMaster(60, vline::StationKind::MasterInRing), vline::LineResult::Ok);
        QCOMPARE(line.addPlainSlave(61, 0x1234), vline::LineResult::Ok);
        start();
        TNetScan_Frm* scan = Find<TNetScan_Frm>(program(), "NetScan_Frm");
        scan->show();
        QVERIFY(dialogs_->calls.empty());
        QVERIFY(scan->Seek_Btn->isEnabled());
        const bool english = Texts::english();
        QCOMPARE(scan->Grid->item(0, 0)->text(),
                 english ? QStringLiteral("Slave ID") : QStringLiteral("Slaveadresse"));
        scan->Seek_Btn->click();
        // The scan runs on a task of its own; the window answers meanwhile.
        QVERIFY(!scan->Seek_Btn->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(scan->Seek_Btn->isEnabled(), 10000);
        QStringList rows;
        for (int row = 1; row < scan->Grid->rowCount(); ++row) {
            rows << scan->Grid->item(row, 0)->text();
        }
        const auto station = [](const char* kind, int address) {
            return Texts::text(kind) + QLatin1Char(' ') + QString::number(address);
        };
        // Both lists are sorted, so the order in which the scan reports stations does not matter.
        rows.sort();
        QStringList expected = {station("LLMaster", 1), station("LLSlave", 3),
                                station("LLMaster", 60), station("LLSlave", 61)};
        expected.sort();
        QCOMPARE(rows, expected);
        QCOMPARE(scan->StatusBar1->currentMessage(),
                 english ? QStringLiteral("finished...") : QStringLiteral("fertig..."));
        QVERIFY(scan->Seek_Btn->isEnabled());
        QVERIFY(scan->Close_Btn->isEnabled());
        scan->Close_Btn->click();
        QCOMPARE(scan->StatusBar1->currentMessage(), english
                                                         ? QStringLiteral("closing NetScan...")
                                                         : QStringLiteral("NetScan beenden..."));
        // Closing disabled the controls for the while; the next show finds them usable.
        scan->show();
        QVERIFY(scan->Close_Btn->isEnabled());
        QVERIFY(scan->Seek_Btn->isEnabled());
        QVERIFY(scan->Grid->isEnabled());
        // A new show presents a grid of two rows again, with its controls enabled.
        QCOMPARE(scan->Grid->rowCount(), 2);
        scan->Close_Btn->click();
        // The interface is free again: the main window connects.
        program().mainWindow()->Init_BtnClick();
        QVERIFY(program().mainWindow()->session().cyclicThread);
        // The added stations are removed from the embedded line again.
        line.detach(60);
        line.detach(61);
    }

    // The tools menu runs the scan modally; it finds the drive while it runs.
    void theMenuRunsTheScanModally() {
        start();
        QString shownModally;
        QStringList rows;
        // The scan opens its interface as it shows; the check waits until it runs modally.
        QTimer poll;
        // trigger() blocks in the modal loop of the scan window, so this timer, running inside
        // that loop, clicks Seek, waits for the scan to end, collects the rows and closes the
        // window.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* scan = qobject_cast<TNetScan_Frm*>(QApplication::activeModalWidget());
            if (!scan) {
                return;
            }
            poll.stop();
            shownModally = scan->objectName();
            scan->Seek_Btn->click();
            // If the scan does not finish within ten seconds, the rows stay empty, and the later
            // contains check fails.
            if (!QTest::qWaitFor([scan] { return scan->Seek_Btn->isEnabled(); }, 10000)) {
                return;
            }
            for (int row = 1; row < scan->Grid->rowCount(); ++row) {
                rows << scan->Grid->item(row, 0)->text();
            }
            scan->Close_Btn->click();
        });
        poll.start(10);
        program().mainWindow()->menu->Bussuche1->trigger();
        // trigger() returns only after the window closed, so both results are set by then.
        QCOMPARE(shownModally, QStringLiteral("NetScan_Frm"));
        QVERIFY(rows.contains(Texts::text("LLSlave") + QStringLiteral(" 3")));
        QVERIFY(!Find<TNetScan_Frm>(program(), "NetScan_Frm")->isVisible());
    }

    void withoutAnInterfaceTheScanStaysDisabled() {
        // Interface -1 means no adapter can be opened, and Language 1 makes the texts German. The
        // box reports error -2.
        StoreSettings({{"Interface", -1}, {"Language", 1}});
        start();
        TNetScan_Frm* scan = Find<TNetScan_Frm>(program(), "NetScan_Frm");
        scan->show();
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        const auto& box = dialogs_->calls[0];
        QCOMPARE(box.caption, QStringLiteral("Fehler: -2"));
        QVERIFY(box.text.startsWith(
            QStringLiteral("Fehler beim initialisieren des Profibus-Adapters.\nüberprüfen sie")));
        QVERIFY(box.text.endsWith(QStringLiteral("Fehlernummer:-2")));
        QCOMPARE(box.icon, MessageIcon::Stop);
        QVERIFY(!scan->Seek_Btn->isEnabled());
        QCOMPARE(scan->StatusBar1->currentMessage(), QStringLiteral("starte NetScan..."));
        QCOMPARE(scan->Grid->item(0, 0)->text(), QStringLiteral("Slaveadresse"));
        scan->Close_Btn->click();
        QVERIFY(!scan->isVisible());
    }

    void aScanWhileConnectedFindsTheInterfaceBusy() {
        StoreSettings({{"Language", 0}});
        // While the main window holds the interface, the scan's own attempt to open it fails with
        // error 10, in English because of Language 0.
        connect();
        TNetScan_Frm* scan = Find<TNetScan_Frm>(program(), "NetScan_Frm");
        scan->show();
        QCOMPARE(connected_->dialogs.calls.size(), std::size_t{1});
        const auto& box = connected_->dialogs.calls[0];
        QCOMPARE(box.caption, QStringLiteral("Error: 10"));
        QVERIFY(
            box.text.startsWith(QStringLiteral("Error while initalizing the Profibus-Adapter.")));
        QVERIFY(box.text.endsWith(QStringLiteral("\nErrornumber:10")));
        QVERIFY(!scan->Seek_Btn->isEnabled());
        QCOMPARE(scan->Grid->item(0, 0)->text(), QStringLiteral("Slave ID"));
        scan->Close_Btn->click();
        // The main window's connection goes on.
        const std::size_t before = connected_->recorder->exchanges().size();
        // After the failed scan closes, the recorder still sees new exchanges, so the main
        // window's connection kept running.
        QTRY_VERIFY(connected_->recorder->exchanges().size() > before + 3);
    }

private:
    void start() {
        dialogs_ = std::make_unique<ScriptedDialogService>();
        program_ = std::make_unique<TrelvikProgram>(*dialogs_, kNoSplash);
        // A failed start fails the current test at this point. QVERIFY returns only from start()
        // itself.
        QVERIFY(program_->start());
    }

    void connect(int ppo = 1) {
        // The PPO setting is stored before ConnectedProgram starts, so the program and the test
        // agree on the telegram type.
        StoreSettings({{"PPO", ppo}});
        connected_ = std::make_unique<ConnectedProgram>(ppo);
    }

    // Returns the connected program if connect() ran, otherwise the one from start().
    TrelvikProgram& program() { return connected_ ? *connected_->program : *program_; }

    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ScriptedDialogService> dialogs_;
    std::unique_ptr<TrelvikProgram> program_;
    std::unique_ptr<ConnectedProgram> connected_;
};

QTEST_MAIN(DiagnosticsWindowsTest)
#include "DiagnosticsWindowsTest.moc"
