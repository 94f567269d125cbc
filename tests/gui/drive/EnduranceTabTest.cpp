/*
 * Qt widget tests that drive the endurance tab of the main window against an embedded virtual
 * drive. Before each test the program starts fresh with stored settings, and an AnswerRewriter
 * takes the drive's place on the virtual line. There it records every request and can forge the
 * answer to one chosen parameter. A ScriptedDialogService answers and records every dialog. Tests
 * click the tab's buttons, then check labels, the window caption, the recorded dialog calls and
 * write requests, and the values the drive itself holds. StallMonitor checks that the GUI thread
 * keeps answering while tests run.
 */
#include "EnduranceTab.h"
#include "BlockTableTab.h"
#include "EmbeddedLine.h"
#include "EnduranceTests.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "ParameterFile.h"
#include "ParameterTab.h"
#include "PositionTab.h"
#include "ProgramClose.h"
#include "ScriptedDialogService.h"
#include "SetupCodes.h"
#include "StallMonitor.h"
#include "TMain_Frm.h"
#include "TVersionInformation.h"
#include "Texts.h"
#include "TrelvikProgram.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace gui_test;

namespace {

// Argument list handed to TrelvikProgram, a program name followed by the /NOSPLASH switch.
const QStringList kNoSplash = {QStringLiteral("endurance_gui_tests"), QStringLiteral("/NOSPLASH")};

// Reads a parameter from the embedded drive itself, not through the GUI; when parameter() yields
// no value the result is -999999, so the comparison fails instead of the test crashing.
std::int32_t DriveValue(std::uint16_t number, std::uint16_t index = 0) {
    return vdrive::EmbeddedLine::drive()->parameter(number, index).value_or(-999999);
}

// Sits in front of the drive and, while set, answers read requests of one parameter with the
// given response identifier and PWE words instead of the drive's own answer.
class AnswerRewriter : public ExchangeRecorder {
public:
    using ExchangeRecorder::ExchangeRecorder;

    // Detaches the drive from its configured address and attaches the rewriter there, so every
    // exchange with that address passes through the rewriter, which wraps the same drive.
    static std::shared_ptr<AnswerRewriter> Install() {
        auto rewriter = std::make_shared<AnswerRewriter>(vdrive::EmbeddedLine::drive());
        vline::VirtualLine& line = vdrive::EmbeddedLine::line();
        const std::uint8_t address = vdrive::EmbeddedLine::config().driveAddress;
        line.detach(address);
        line.attach(address, rewriter);
        return rewriter;
    }

    // Parameter 0 turns rewriting off; the fields are atomics so the test thread can set them
    // while exchanges run.
    void answer(int parameter, int identifier, std::uint16_t high, std::uint16_t low) {
        parameter_ = parameter;
        identifier_ = identifier;
        high_ = high;
        low_ = low;
    }

    // The base exchange runs first, so the answer bytes in inputs are already filled when they are
    // rewritten.
    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override {
        ExchangeRecorder::exchange(outputs, inputs);
        // The PKE is the first two bytes, big-endian: the low 11 bits give the parameter and the
        // top 4 bits the identifier, e.g. bytes 0x13 0x96 give parameter 0x396 = 918 with
        // identifier 1.
        const int requested = (outputs[0] << 8 | outputs[1]) & 0x07FF;
        const int identifier = outputs[0] >> 4;
        // Rewrites only requests (identifier not 0) for the chosen parameter whose answer holds at
        // least PKE, IND, PWE1 and PWE2.
        if (parameter_ != 0 && requested == parameter_ && identifier != 0 && inputs.size() >= 8) {
            // Answer PKE puts the chosen identifier above the parameter number, e.g. identifier 2
            // and parameter 918 give 0x2396.
            const int pke = identifier_.load() << 12 | parameter_;
            // Keeps the drive's IND bytes and replaces PWE1 and PWE2 with the chosen high and low
            // words, big-endian.
            const std::uint8_t words[] = {static_cast<std::uint8_t>(pke >> 8),
                                          static_cast<std::uint8_t>(pke),
                                          inputs[2],
                                          inputs[3],
                                          static_cast<std::uint8_t>(high_ >> 8),
                                          static_cast<std::uint8_t>(high_),
                                          static_cast<std::uint8_t>(low_ >> 8),
                                          static_cast<std::uint8_t>(low_)};
            std::copy(std::begin(words), std::end(words), inputs.begin());
        }
    }

private:
    // 0 means no parameter is rewritten.
    std::atomic<int> parameter_ = 0;
    std::atomic<int> identifier_ = 0;
    std::atomic<std::uint16_t> high_ = 0;
    std::atomic<std::uint16_t> low_ = 0;
};

// On a failed open QVERIFY returns from this helper only; the failure is still recorded against
// the running test.
void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Caption without any running-test note: the executable's product name and file version joined by
// a space.
QString NormalCaption() {
    const TVersionInformation version(QCoreApplication::applicationFilePath());
    return version.text(TVersionInformation::ProductName) + QLatin1Char(' ') +
           version.text(TVersionInformation::FileVersion);
}

} // namespace

// The "Dauertest" tab against the embedded virtual drive, connected through the main window.
class EnduranceTabTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so each test gets a fresh program on a line that answers at once.
    void init() { startProgram(vline::TimingMode::Fast); }

    // Program goes first because it was built holding a reference to the dialog service; the
    // reverse declaration order of the members keeps the same order.
    void cleanup() {
        program_.reset();
        dialogs_.reset();
        rewriter_.reset();
    }

    void directReadShowsTheAnswerByItsIdentifier() {
        // Identifiers 1 and 4 show only the low word as signed 16 bits (0xFFFF gives -1, 0x8000
        // gives -32768, high word ignored); identifier 2 shows both words as one signed 32-bit
        // value (0x0000FFFF gives 65535, 0xFFFFFFFE gives -2).
        const struct {
            int identifier;
            std::uint16_t high;
            std::uint16_t low;
            const char* shown;
        } cases[] = {
            {1, 0, 0xFFFF, "-1"},
            {4, 0x1234, 0x8000, "-32768"},
            {2, 0, 0xFFFF, "65535"},
            {2, 0xFFFF, 0xFFFE, "-2"},
        };
        tab_->Direct_Parameter->setText(QStringLiteral("918"));
        for (const auto& c : cases) {
            rewriter_->answer(918, c.identifier, c.high, c.low);
            tab_->Direct_IND->clear();
            tab_->ReadDirectButton->click();
            // IND was cleared first, so "0" proves the field was filled again from the drive's IND
            // bytes the rewriter kept.
            QCOMPARE(tab_->Direct_IND->text(), QStringLiteral("0"));
            QCOMPARE(tab_->Direct_PWE->text(), QString::fromLatin1(c.shown));
        }
        // None of these identifiers may be treated as an error answer.
        QVERIFY(dialogs_->calls.empty());
    }

    void directWriteTruncatesARealAndRefusesNonNumbers() {
        tab_->Direct_Parameter->setText(QStringLiteral("39"));
        // A real is cut at the point: 70000.9 becomes 70000.
        tab_->Direct_PWE->setText(QStringLiteral("70000.9"));
        rewriter_->clear();
        tab_->WriteDirektBtn->click();
        // 70000 travels as PWE1 1 and PWE2 4464.
        QCOMPARE(DriveValue(39), 70000);
        QVERIFY(!rewriter_->requestsFor(39).empty());
        tab_->Direct_PWE->setText(QStringLiteral("-2.7"));
        tab_->WriteDirektBtn->click();
        // Cutting goes toward zero: -2.7 becomes -2, not -3.
        QCOMPARE(DriveValue(39), -2);
        QVERIFY(dialogs_->calls.empty());

        // Refused: empty, blanks only, letters, and 1e12, which is beyond a 32-bit value; each
        // shows NumberNeeded and sends no request for parameter 39.
        for (const char* refused : {"", "  ", "abc", "1e12"}) {
            rewriter_->clear();
            tab_->Direct_PWE->setText(QString::fromLatin1(refused));
            tab_->WriteDirektBtn->click();
            QCOMPARE(dialogs_->calls.back().text, LookupText(1, "NumberNeeded"));
            QCOMPARE(dialogs_->calls.back().caption, QStringLiteral("Error"));
            QVERIFY(rewriter_->requestsFor(39).empty());
        }
        // The refused writes left the last accepted value in the drive.
        QCOMPARE(DriveValue(39), -2);
    }

    // The 4M test's first cycle shows count 2; the caption carries the note once; a second start
    // is refused; Stop ends it and the caption returns. The window answers throughout.
    void fourMTestCountsFromTwoAndStops() {
        // Kept so the wait below ends at the first change the running test makes to the label.
        const QString designText = tab_->Zaehl_Lab->text();
        StallMonitor stalls;
        stalls.start();
        tab_->StartFourMDauer_Btn->click();
        QTRY_VERIFY(tab_->Zaehl_Lab->text() != designText);
        QCOMPARE(tab_->Zaehl_Lab->text(), LookupText(1, "Zaehler") + QStringLiteral(" 2"));
        // A second start is refused while the 4M test runs.
        QVERIFY(!tab_->tests().runFourM());
        // Lets further cycles run; the caption check then proves the note was not appended again
        // each cycle.
        QTest::qWait(1000);
        QCOMPARE(main_->windowTitle(),
                 NormalCaption() + QString::fromUtf8(" 4M Dauertest läuft..."));
        tab_->StopFourMDauer_Btn->click();
        // Stop takes effect at once, with no waiting for a cycle to end.
        QVERIFY(!tab_->tests().fourMRunning());
        QTRY_COMPARE(main_->windowTitle(), NormalCaption());
        QVERIFY2(stalls.maxStallMs() <= StallMonitor::kMaxStallMs,
                 qPrintable(stalls.failureText()));
    }

    void generalTestCountsHitsOnTargetBUntilStopped() {
        // Target A 3000 and target B 0; hits are counted on target B.
        tab_->ZielA_ED->setText(QStringLiteral("3000"));
        tab_->ZielB_ED->setText(QStringLiteral("0"));
        StallMonitor stalls;
        stalls.start();
        tab_->StartAllg_Btn->click();
        // The start button is disabled only once the test is really running.
        QTRY_VERIFY(!tab_->StartAllg_Btn->isEnabled());
        // Shown at the start of the cycle after the second hit; a cycle lasts over a second.
        QTRY_COMPARE_WITH_TIMEOUT(tab_->allgZaehl_Lab->text(),
                                  LookupText(1, "Zaehler") + QStringLiteral(" 2"), 60000);
        QCOMPARE(main_->windowTitle(),
                 NormalCaption() + QLatin1Char(' ') + LookupText(1, "Dauertest"));
        tab_->StopAllg_Btn->click();
        QVERIFY(tab_->StartAllg_Btn->isEnabled());
        QVERIFY(!tab_->StopAllg_Btn->isEnabled());
        // Bit 0x0010 of the control word is already clear when the click returns.
        QCOMPARE(main_->session().link.controlWord() & 0x0010, 0);
        QTRY_COMPARE(main_->windowTitle(), NormalCaption());
        // Stopping freezes the count at the two hits the label showed.
        QCOMPARE(tab_->tests().hits(), 2);
        QVERIFY(!tab_->StopAllg_Btn->isEnabled());
        // Checked again after the caption returns, so no late cycle set the bit again.
        QCOMPARE(main_->session().link.controlWord() & 0x0010, 0);
        QVERIFY2(stalls.maxStallMs() <= StallMonitor::kMaxStallMs,
                 qPrintable(stalls.failureText()));
    }

    void generalTestRefusesTargetsThatAreNoIntegers() {
        const std::int32_t target = DriveValue(39);
        rewriter_->clear();
        tab_->ZielA_ED->setText(QStringLiteral("1.5"));
        tab_->ZielB_ED->setText(QStringLiteral("0"));
        // 1.5 is not an integer, so the click must stop at the check: one IntNeeded box, no
        // request for parameter 39, the drive's value unchanged and no test running.
        tab_->StartAllg_Btn->click();
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].text, LookupText(1, "IntNeeded"));
        QVERIFY(rewriter_->requestsFor(39).empty());
        QCOMPARE(DriveValue(39), target);
        QVERIFY(!tab_->tests().generalRunning());
    }

    // An old file's lists go in through their change handlers, which write their parameters;
    // everything else only fills the controls. A list the file leaves out writes nothing.
    void oldParameterFileFillsTheControlsAndWritesOnlyTheListsItNames() {
        QTemporaryDir folder;
        const QString rotary = folder.filePath(QStringLiteral("rund.kvd"));
        // Achsart_CB=1 picks the rotary axis; Ext2=389 is 0x185, of which externalInputs[1] keeps
        // the low byte 0x85; ExtOut3=65538 is 0x00010002 in externalOutputs[2]; block cell 3;5
        // gets 17, while the 1;1=4 line must not show up in the grid.
        WriteFile(rotary, "[Value]\r\nAchsart_CB=1\r\nSTW_CB=START\r\nP pos=7\r\nEdit 14=55\r\n"
                          "Ext2=389\r\nExtOut3=65538\r\n[Block control]\r\n3;5=17\r\n"
                          "1;1=4\r\n");
        const std::int16_t controlWord = main_->session().link.controlWord();
        rewriter_->clear();
        dialogs_->fileAnswers = {rotary};
        tab_->openoldParam_Btn->click();
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].filter, parameter_file::dialogFilter());

        // The file names only the axis list, so parameter 1 is the only one written.
        QCOMPARE(rewriter_->writtenParameters(), std::set<int>{1});
        QCOMPARE(rewriter_->writeRequestsFor(1).back().value, 12);
        QCOMPARE(DriveValue(1), 12);
        ParameterTab& parameters = *main_->TabSheet2;
        QCOMPARE(parameters.Achsart_CB->currentText(), QStringLiteral("Rundachse"));
        PositionTab& position = *main_->TabSheet1;
        QCOMPARE(position.ziel_ED->text(), QStringLiteral("0"));
        QCOMPARE(position.anfang_ED->text(), QStringLiteral("-3000"));
        QCOMPARE(position.P_pos_ED->text(), QStringLiteral("7"));
        QCOMPARE(position.I_pos_ED->text(), QStringLiteral("0"));
        // The P pos value also reaches the P_pos_ED field of the Regler_Frm window.
        auto* controller = program_->window(QStringLiteral("Regler_Frm"));
        QCOMPARE(controller->findChild<QLineEdit*>(QStringLiteral("P_pos_ED"))->text(),
                 QStringLiteral("7"));
        QCOMPARE(parameters.Edit14->text(), QStringLiteral("55"));
        // The command is shown, not given.
        QCOMPARE(position.STW_CB->currentText(), QStringLiteral("START"));
        QCOMPARE(main_->session().link.controlWord(), controlWord);
        // Ext2 lands at index 1, so Ext names count from one.
        QCOMPARE(parameters.externalInputs[1], std::uint8_t{0x85});
        QCOMPARE(parameters.externalOutputs[2], 0x00010002);
        BlockCells& blocks = main_->TabSheet3->cells();
        QCOMPARE(blocks.cell(3, 5), QStringLiteral("17"));
        QCOMPARE(blocks.cell(4, 5), QStringLiteral("0"));
        QVERIFY(blocks.cell(1, 1) != QStringLiteral("4"));

        // All four lists, in the file's order, each with its code.
        const QString lists = folder.filePath(QStringLiteral("listen.kvd"));
        // Axis type 0 writes 1 to parameter 1, Telegramm_CB=1 writes 2 to parameter 922, and the
        // unit and speed lists write the codes SetupCodes gives for a linear axis.
        WriteFile(lists, "[Value]\r\nAchsart_CB=0\r\nTelegramm_CB=1\r\nEinheit_CB=2\r\n"
                         "Gesch_CB=1\r\n");
        rewriter_->clear();
        dialogs_->fileAnswers = {lists};
        tab_->openoldParam_Btn->click();
        QCOMPARE(rewriter_->writtenParameters(), (std::set<int>{1, 4, 5, 922}));
        // The dereference takes the code for linear axis and unit index 2 as given.
        const std::int32_t unit = *SetupCodes::PositionUnitCode(SetupCodes::AxisType::Linear, 2);
        const std::pair<int, std::int32_t> written[] = {
            {1, 1}, {922, 2}, {4, unit}, {5, *SetupCodes::TimeUnitCode(1)}};
        for (const auto& [number, value] : written) {
            QCOMPARE(rewriter_->writeRequestsFor(number).back().value, value);
        }
        QCOMPARE(parameters.Einheit_CB->currentIndex(), 2);
        QCOMPARE(parameters.Gesch_CB->currentIndex(), 1);
    }

    // A file that cannot be read or does not fit the controls is named in a box; it changes no
    // control and writes nothing, not even the lists before the fault.
    void oldParameterFileThatFailsChangesNothing() {
        QTemporaryDir folder;
        const struct {
            const char* name;
            QByteArray content;
            QString shown;
        } refused[] = {
            {"alt.txt", "[Value]\r\nAchsart_CB=1\r\n", Texts::text("OnlyOpenkvd")},
            {"leer.kvd", "[Parameter]\r\n1=1\r\n", QStringLiteral("no section [Value]")},
            {"zahl.kvd", "[Value]\r\nAchsart_CB=1\r\nEnde=5\r\nExt1=x\r\n",
             QStringLiteral("[Value] Ext1=x is not a number")},
            {"block.kvd", "[Value]\r\nAchsart_CB=1\r\n[Block control]\r\n2;3=abc\r\n",
             QStringLiteral("[Block control] 2;3=abc is not a number")},
            {"achse.kvd", "[Value]\r\nAchsart_CB=2\r\n",
             QStringLiteral("[Value] Achsart_CB=2: the list has no such item")},
            {"einheit.kvd", "[Value]\r\nAchsart_CB=1\r\nEnde=5\r\nEinheit_CB=-1\r\n",
             QStringLiteral("[Value] Einheit_CB=-1: the list has no such item")},
            {"telegramm.kvd", "[Value]\r\nTelegramm_CB=2\r\n",
             QStringLiteral("[Value] Telegramm_CB=2: the list has no such item")},
        };
        PositionTab& position = *main_->TabSheet1;
        ParameterTab& parameters = *main_->TabSheet2;
        // A marker value, so any partial import would show in this field.
        position.ziel_ED->setText(QStringLiteral("1234"));
        const QString axis = parameters.Achsart_CB->currentText();
        const std::array<std::uint8_t, 4> inputs = parameters.externalInputs;
        const QString cell = main_->TabSheet3->cells().cell(2, 3);
        for (const auto& c : refused) {
            const QString path = folder.filePath(QString::fromLatin1(c.name));
            WriteFile(path, c.content);
            rewriter_->clear();
            dialogs_->calls.clear();
            dialogs_->fileAnswers = {path};
            tab_->openoldParam_Btn->click();
            // One call for the file dialog and one for the error box.
            QCOMPARE(dialogs_->calls.size(), std::size_t{2});
            QCOMPARE(dialogs_->calls[1].caption, QStringLiteral("Error"));
            QCOMPARE(dialogs_->calls[1].icon, MessageIcon::Stop);
            const QString& text = dialogs_->calls[1].text;
            // The text is either exactly the expected detail, or starts with OldParamNotImported
            // and ends with that detail.
            QVERIFY2(text == c.shown || (text.startsWith(Texts::text("OldParamNotImported")) &&
                                         text.endsWith(c.shown)),
                     qPrintable(text));
            QVERIFY2(rewriter_->writtenParameters().empty(), c.name);
            QCOMPARE(position.ziel_ED->text(), QStringLiteral("1234"));
            QCOMPARE(parameters.Achsart_CB->currentText(), axis);
            QVERIFY(parameters.externalInputs == inputs);
            QCOMPARE(main_->TabSheet3->cells().cell(2, 3), cell);
        }
        // A cancelled dialog does nothing.
        dialogs_->calls.clear();
        dialogs_->fileAnswers = {std::nullopt};
        tab_->openoldParam_Btn->click();
        // Only the file dialog was shown; no error box followed.
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
    }

    // On a line that keeps the pace of a real bus the cyclic thread holds the bus lock for whole
    // parameter reads: the window still answers, and Stop reaches the drive at its next exchange.
    void stopClearsTheStartBitAtOnceAndTheWindowNeverWaits() {
        // Replaces the program init started with one on a real-time line, targets already set.
        restartOnARealTimeLine();
        StallMonitor stalls;
        stalls.start();
        startAndLetTheDriveMove();
        QElapsedTimer stopping;
        stopping.start();
        tab_->StopAllg_Btn->click();
        const qint64 stopMs = msUntilTheDriveSeesTheStartBitCleared();
        // Allows 100 ms from the click until the drive sees bit 0x0010 clear.
        QVERIFY2(stopMs <= 100, qPrintable(QStringLiteral("the drive saw the stop after %1 ms "
                                                          "(more on a loaded machine)")
                                               .arg(stopMs)));
        QTRY_COMPARE(main_->windowTitle(), NormalCaption());
        // The last word 1 recorded by the rewriter no longer carries the start bit.
        QCOMPARE(rewriter_->lastWord(1) & 0x0010, 0);
        QVERIFY2(stalls.maxStallMs() <= StallMonitor::kMaxStallMs,
                 qPrintable(stalls.failureText()));
    }

    void closeDuringTheTestEndsWithinASecondWithTheStartBitCleared() {
        restartOnARealTimeLine();
        startAndLetTheDriveMove();
        // Shared helper closes the main window while the test runs and checks both the time and
        // the start bit.
        CloseEndsWithinASecondWithTheStartBitCleared(*main_, *rewriter_);
        QVERIFY(!tab_->tests().generalRunning());
    }

private:
    // Settings are stored and the rewriter installed before the program starts, so the program
    // reads them and its first exchange is recorded; the dialog service must exist because the
    // program takes it by reference.
    void startProgram(vline::TimingMode timing) {
        home_ = FreshCase(timing);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        rewriter_ = AnswerRewriter::Install();
        dialogs_ = std::make_unique<ScriptedDialogService>();
        program_ = std::make_unique<TrelvikProgram>(*dialogs_, kNoSplash);
        QVERIFY(program_->start());
        main_ = program_->mainWindow();
        tab_ = main_->TabSheet4;
        main_->Init_BtnClick();
        // Init_BtnClick must leave a connected facade, otherwise every test would fail on the bus.
        QVERIFY(main_->session().link.facade());
        main_->PageControl1->setCurrentWidget(tab_);
        LetMonitoringPassEnd();
        // Drops dialogs from startup so each test sees only its own.
        dialogs_->calls.clear();
    }

    void restartOnARealTimeLine() {
        // Tears down the fast program init built before starting the real-time one.
        cleanup();
        startProgram(vline::TimingMode::RealTime);
        tab_->ZielA_ED->setText(QStringLiteral("3000"));
        tab_->ZielB_ED->setText(QStringLiteral("0"));
    }

    void startAndLetTheDriveMove() {
        tab_->StartAllg_Btn->click();
        // Waits up to 5 s for the drive to see the start bit, then 1.5 s more so the test is well
        // into its cycle.
        QTRY_VERIFY_WITH_TIMEOUT(rewriter_->lastWord(1) & 0x0010, 5000);
        QTest::qWait(1500);
        QVERIFY(tab_->tests().generalRunning());
        QVERIFY(rewriter_->lastWord(1) & 0x0010);
    }

    // Pumps events with 1 ms sleeps and gives up after 5000 ms; a bit that never clears returns at
    // least 5000, which fails the 100 ms check.
    qint64 msUntilTheDriveSeesTheStartBitCleared() {
        QElapsedTimer waited;
        waited.start();
        while ((rewriter_->lastWord(1) & 0x0010) && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return waited.elapsed();
    }

    // Declared so that destruction runs program, then dialogs, then rewriter, then home, the same
    // order cleanup uses.
    std::unique_ptr<TestHome> home_;
    std::shared_ptr<AnswerRewriter> rewriter_;
    std::unique_ptr<ScriptedDialogService> dialogs_;
    std::unique_ptr<TrelvikProgram> program_;
    // Both are owned by the program and valid only while program_ lives.
    TMain_Frm* main_ = nullptr;
    EnduranceTab* tab_ = nullptr;
};

int main(int argc, char** argv) {
    // The embedded drive answers at once, unless a test builds a line of its own.
    qputenv("TRELVIK_VLINE_TIMING", "fast");
    // A QApplication must exist before any widget is created.
    QApplication application(argc, argv);
    EnduranceTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "EnduranceTabTest.moc"
