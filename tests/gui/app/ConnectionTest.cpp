/*
 * GUI tests of the connection strip and of the operations that open, search, scan and close the
 * link. Each test starts the whole program with settings written by StoreSettings. It hands the
 * program a ScriptedDialogService, which records every message, then drives the strip, menu and
 * pages and checks enabled states, texts and the session's link. Most tests run on the fast
 * virtual line that init prepares. RealTimeProgram rebuilds the line at real-time pace, records
 * each exchange with the drive and watches the event loop from the start of an operation. Tests
 * built on it can close in the middle of an operation and check the stall, the close time and the
 * last control word the drive saw.
 */
#include "ConnectionStrip.h"
#include "CriticalSection.h"
#include "CyclicValuesDisplay.h"
#include "GuiTestSupport.h"
#include "LiveListTable.h"
#include "LookupText.h"
#include "MainMenu.h"
#include "ParameterTab.h"
#include "PositionTab.h"
#include "ProgressIndicator.h"
#include "ScriptedDialogService.h"
#include "StallMonitor.h"
#include "TEinst_Frm.h"
#include "TInfo_Frm.h"
#include "TMain_Frm.h"
#include "TNetScan_Frm.h"
#include "TRadioGroup.h"
#include "TrelvikProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

using namespace gui_test;

namespace {

// The argument vector every TrelvikProgram in this file is started with.
const QStringList kNoSplash = {QStringLiteral("app_connection_gui_tests"),
                               QStringLiteral("/NOSPLASH")};

// Clicks the button at index in findChildren order, so index must be below the group's button
// count. The click goes through the button's own signal, as a user's click would.
void ClickItem(TRadioGroup* group, int index) {
    const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
    items.at(index)->click();
}

// A connection counts only when all three hold. A cyclic thread alone is not enough: after a
// rejected identification the thread exists in mode 0 and Init is still enabled.
bool Connected(TMain_Frm* main) {
    return main->session().cyclicThread &&
           main->session().cyclicThread->mode() == TTimerThread::kMonitoringMode &&
           !main->strip->Init_Btn->isEnabled();
}

// Joins the recorded dialogs as one "caption: text" line each, used as the failure message where
// no dialog is expected.
QString Texts(const ScriptedDialogService& dialogs) {
    QStringList texts;
    for (const auto& call : dialogs.calls) {
        texts << call.caption + QStringLiteral(": ") + call.text;
    }
    return texts.join(QLatin1Char('\n'));
}

// The longest time the event loop may go without answering during a measured operation.
constexpr qint64 kMaxStallMs = 100;
// The longest time allowed from main->close() to the end of the program.
constexpr qint64 kMaxCloseMs = 1000;
// The connected cycle of the real-time line (minimum slave interval 500 x 100 us): a parameter
// exchange under way holds the bus for up to one more cycle before a new word goes out.
constexpr qint64 kBusCycleMs = 50;
// The control-word bit that must be clear in the last exchange the drive saw after a close or a
// stop.
constexpr std::uint16_t kStartBit = 0x0010;
// The control-word list's "AUS 1": during the search of the automatic way every settling round
// pulses it (200 ms each).
constexpr int kOff1Command = 3;

// Failure message carrying the monitor's longest stall so far.
QString StallText(const StallMonitor& stalls) {
    return QStringLiteral("the window did not answer for %1 ms (more on a loaded machine)")
        .arg(stalls.maxStallMs());
}

// Finds the bus-scan window among the top-level widgets by object name, or returns null. Callers
// use the result directly, so the program must have created the window.
TNetScan_Frm* NetScan() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("NetScan_Frm")) {
            return qobject_cast<TNetScan_Frm*>(window);
        }
    }
    return nullptr;
}

// Counts falling edges of bit 0 of the control word over the recorded exchanges. previous starts
// at 0, so a first word with bit 0 clear is no pulse. The words 1, 0, 1, 0 give 2; the words 0, 1,
// 0 give 1.
int OffPulses(const ExchangeRecorder& recorder) {
    int pulses = 0;
    std::uint16_t previous = 0;
    for (const ExchangeRecorder::Exchange& exchange : recorder.exchanges()) {
        pulses += (previous & 0x0001) && !(exchange.controlWord & 0x0001);
        previous = exchange.controlWord;
    }
    return pulses;
}

// The program against the embedded drive on a line that keeps the pace of a real bus, a recorder
// in front of the drive, the window's event loop watched from the start of an operation.
class RealTimeProgram {
public:
    // Rebuilds the line at real-time pace before anything else. The recorder is installed before
    // the program is made and started, so it sees the program's exchanges from the start. Any
    // failure is fatal, since no test can run without a shown main window.
    RealTimeProgram() {
        RebuildLine(vline::TimingMode::RealTime);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        recorder = ExchangeRecorder::Install();
        program = std::make_unique<TrelvikProgram>(dialogs, kNoSplash);
        if (!program->start()) {
            qFatal("the program did not start");
        }
        main = program->mainWindow();
        // The window's first paint is not part of the operation.
        if (!QTest::qWaitForWindowExposed(main)) {
            qFatal("the main window was not shown");
        }
        // A further 200 ms of event processing after the first paint, so that start-up work has
        // finished before a caller starts measuring.
        QTest::qWait(200);
    }
    // Closes only while the program still exists; closeMs resets it and its own close has
    // happened. The program itself is destroyed afterwards with the members.
    ~RealTimeProgram() {
        if (program) {
            main->close();
            WaitFor([this] { return !main->isVisible(); }, 30000);
        }
    }

    // Runs the operation from the event loop, as a click of the user does, and measures from
    // there.
    void startFromTheEventLoop(const std::function<void()>& operation) {
        // The monitor starts before the operation is queued, so the wait for the queued call is
        // measured too.
        stalls.start();
        // Runs the operation on a later pass of the event loop with main as context, so the
        // measured loop is the one that dispatches it.
        QTimer::singleShot(0, main, operation);
    }

    // Once the condition holds and the pause has passed, closes the main window; the longest
    // stall up to then and the exchanges so far are kept.
    void closeWhen(const std::function<bool()>& condition, int pauseMs) {
        // The stall and the exchange count are taken just before close(), so stallMs leaves out
        // the close. exchangesBeforeClose lets a caller tell which exchanges came after it.
        // closing starts at that same moment, which is what closeMs measures from.
        When(main, condition, [this, pauseMs] {
            QTimer::singleShot(pauseMs, main, [this] {
                stallMs = stalls.maxStallMs();
                exchangesBeforeClose = recorder->exchangeCount();
                closing.start();
                main->close();
            });
        });
    }

    // Waits for the close and ends the program; the time from the close to the end.
    qint64 closeMs() {
        // closing.isValid() stays false until closeWhen's action runs, so this waits for that
        // close rather than for a window that was never shown. The reset ends the program inside
        // the timed span, so the result covers close and teardown.
        WaitFor([this] { return closing.isValid() && !main->isVisible(); }, 60000);
        program.reset();
        return closing.elapsed();
    }

    // Declared before program, so it is destroyed after the program that was constructed with it.
    ScriptedDialogService dialogs;
    // Shared, so tests can keep reading exchanges after the program has gone.
    std::shared_ptr<ExchangeRecorder> recorder;
    std::unique_ptr<TrelvikProgram> program;
    // Not owned; it belongs to program and is only valid while program exists.
    TMain_Frm* main = nullptr;
    StallMonitor stalls;
    // Stays -1 until the close in closeWhen has run.
    qint64 stallMs = -1;
    std::size_t exchangesBeforeClose = 0;
    // Invalid until closeWhen's action starts it just before closing the window.
    QElapsedTimer closing;
};

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function. Assigning home_ destroys the previous case,
    // and each test starts on a fresh fast line. RealTimeProgram switches the line to real time
    // inside its own test.
    void init() { home_ = FreshCase(vline::TimingMode::Fast); }

    // The row value is the position of the radio button in Interface_RGB. The test expects the
    // link's family to be that position plus one.
    void manualConnectionWithEachInterface_data() {
        QTest::addColumn<int>("interfaceIndex");
        QTest::newRow("ifak") << 0;
        QTest::newRow("Softing") << 1;
        // The built-in drive on a pseudo-terminal, the device list's first entry.
        QTest::newRow("RS-485 serial adapter") << 2;
    }

    // AutoInit is stored as 1, but the checkbox is unchecked before Init. Every interface is
    // therefore connected the manual way, with the stored address 3.
    void manualConnectionWithEachInterface() {
        QFETCH(int, interfaceIndex);
        StoreSettings({{"Baudrate", 9}, {"PPO", 1}, {"SlaveAddress", "3"}, {"AutoInit", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        ClickItem(main->strip->Interface_RGB, interfaceIndex);
        // The automatic way exists for the ifak family only.
        QCOMPARE(main->strip->Auto_CB->isEnabled(), interfaceIndex == 0);
        main->strip->Auto_CB->setChecked(false);

        main->strip->Init_Btn->click();
        QVERIFY2(dialogs.calls.empty(), qPrintable(Texts(dialogs)));
        QVERIFY(Connected(main));
        QCOMPARE(main->session().link.facade()->family(), interfaceIndex + 1);
        // The label joins the looked-up text and the address the connection was made at.
        QCOMPARE(main->strip->SlvFnd_Lab->text(),
                 LookupText(1, QStringLiteral("SlvFnd_Lab")) + QStringLiteral(" 3"));
        // Manual connection controls and Lageist_ED are locked while the link stands.
        for (QWidget* off : std::initializer_list<QWidget*>{
                 main->strip->RadioGroup1, main->strip->SlaveID_ED, main->strip->IDNum_ED,
                 main->strip->Auto_CB, main->TabSheet2->Lageist_ED}) {
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        }
        QVERIFY(main->TabSheet1->STW_CB->isEnabled());
        QVERIFY(!main->menu->Init1->isEnabled());
        QVERIFY(main->menu->Kommunikationschliessen1->isEnabled());
        {
            // The outgoing telegram is read under the session's bus lock, so the read does not
            // interleave with another holder of that lock.
            CriticalSectionLock lock(main->session().busLock());
            QCOMPARE(static_cast<std::uint16_t>(main->session().link.outgoing().PZD1),
                     std::uint16_t{0x443F});
        }
        // Waits up to 5 s for Label37 to get text from the running connection.
        QTRY_VERIFY_WITH_TIMEOUT(!main->TabSheet1->Label37->text().isEmpty(), 5000);
        main->close();
    }

    // "793" and "0793" are the same number, yet only the four-digit text is accepted. The first
    // attempt gives the BadID message with a Stop icon. The second connects without adding a
    // dialog, so the count stays 1.
    void identificationIsComparedAsFourDigitText() {
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->strip->IDNum_ED->setText(QStringLiteral("793"));
        main->Init_BtnClick();
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].text, LookupText(1, QStringLiteral("BadID")));
        QCOMPARE(dialogs.calls[0].caption, QStringLiteral("Fehler"));
        QCOMPARE(dialogs.calls[0].icon, MessageIcon::Stop);
        // The thread waits for the next attempt; the strip still works.
        QCOMPARE(main->session().cyclicThread->mode(), 0);
        QVERIFY(main->strip->Init_Btn->isEnabled());

        main->strip->IDNum_ED->setText(QStringLiteral("0793"));
        main->Init_BtnClick();
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QVERIFY(Connected(main));
        main->close();
    }

    // Accepted addresses run from 3 to 126. The rows 2 and 127 test the edges on both sides, and
    // empty or non-numeric text gets the IntNeeded message.
    void slaveAddressIsCheckedOnLeaving_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QString() << QStringLiteral("IntNeeded");
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("IntNeeded");
        QTest::newRow("2") << QStringLiteral("2") << QStringLiteral("IDtooBig");
        QTest::newRow("127") << QStringLiteral("127") << QStringLiteral("IDtooBig");
        QTest::newRow("3") << QStringLiteral("3") << QString();
        QTest::newRow("126") << QStringLiteral("126") << QString();
    }

    // On a rejected entry the field shows "3" again after the one message. An accepted entry is
    // kept exactly as typed.
    void slaveAddressIsCheckedOnLeaving() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->strip->SlaveID_ED->setText(typed);
        Leave(main->strip->SlaveID_ED);
        if (key.isEmpty()) {
            QVERIFY(dialogs.calls.empty());
            QCOMPARE(main->strip->SlaveID_ED->text(), typed);
            return;
        }
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].text, LookupText(1, key));
        QCOMPARE(dialogs.calls[0].caption, QStringLiteral("Error"));
        QCOMPARE(main->strip->SlaveID_ED->text(), QStringLiteral("3"));
    }

    // Init is called while the field is empty and was never left. The message comes from Init
    // (EnterSlaveID), not from the leave check, and no link facade is created.
    void anAddressThatIsNoNumberAsksForTheAddress() {
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->strip->SlaveID_ED->setText(QString());
        main->Init_BtnClick();
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].text, LookupText(1, QStringLiteral("EnterSlaveID")));
        QVERIFY(!main->session().link.facade());
        QVERIFY(main->strip->Init_Btn->isEnabled());
    }

    // No interface is stored, so Init fails before a facade exists, with the caption "error" in
    // lower case.
    void messagesBeforeAnyConnection() {
        StoreSettings({{"Baudrate", 9}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->Init_BtnClick();
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].text, LookupText(1, QStringLiteral("No_Interface")));
        QCOMPARE(dialogs.calls[0].caption, QStringLiteral("error"));
        QVERIFY(!main->session().link.facade());

        // A click on the window's own surface asks for the connection first; a click on a
        // control, disabled or not, or on a tab label does not.
        QTabBar* tabs = main->PageControl1->findChild<QTabBar*>();
        // Each click records its target, a point in that target's coordinates, and whether the
        // "InitFirst" reminder must appear.
        const struct {
            const char* name;
            QWidget* target;
            QPoint at;
            bool reminded;
        } clicks[] = {
            {"surface", main, main->centralWidget()->mapTo(main, QPoint(1, 1)), true},
            {"strip", main->strip, QPoint(1, 1), true},
            {"disabled control", main->TabSheet1->STW_CB, QPoint(4, 4), false},
            {"disabled page", main->TabSheet1, QPoint(4, 4), false},
            {"tab label", tabs, tabs->tabRect(1).center(), false},
        };
        // The recorded dialogs are cleared before each click, so the count belongs to that click
        // alone.
        for (const auto& click : clicks) {
            dialogs.calls.clear();
            QTest::mouseClick(click.target, Qt::LeftButton, Qt::NoModifier, click.at);
            QCOMPARE_EQ(dialogs.calls.size(), std::size_t{click.reminded ? 1u : 0u});
            if (click.reminded) {
                QCOMPARE(dialogs.calls[0].text, LookupText(1, QStringLiteral("InitFirst")));
                QCOMPARE(dialogs.calls[0].caption, QString());
                QCOMPARE(dialogs.calls[0].icon, MessageIcon::Exclamation);
            }
        }
    }

    // The stored choices act at start as the user's clicks on them do.
    void storedChoicesTakeEffectAtStart_data() {
        QTest::addColumn<int>("interfaceIndex");
        QTest::addColumn<int>("autoInit");
        QTest::addColumn<bool>("autoEnabled");
        QTest::addColumn<bool>("autoChecked");
        QTest::newRow("ifak, AutoInit") << 0 << 1 << true << true;
        QTest::newRow("ifak") << 0 << 0 << true << false;
        QTest::newRow("softing, AutoInit") << 1 << 1 << false << false;
        QTest::newRow("softing") << 1 << 0 << false << false;
    }

    // Each manual control is enabled exactly when the automatic way is not checked.
    void storedChoicesTakeEffectAtStart() {
        QFETCH(int, interfaceIndex);
        QFETCH(int, autoInit);
        QFETCH(bool, autoEnabled);
        QFETCH(bool, autoChecked);
        StoreSettings({{"Baudrate", 9}, {"Interface", interfaceIndex}, {"AutoInit", autoInit}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        ConnectionStrip& strip = *program.mainWindow()->strip;
        QCOMPARE(strip.Auto_CB->isEnabled(), autoEnabled);
        QCOMPARE(strip.Auto_CB->isChecked(), autoChecked);
        for (QWidget* manual :
             std::initializer_list<QWidget*>{strip.RadioGroup1, strip.Label31, strip.IDNum_ED,
                                             strip.SlaveID_ED, strip.SlaveID_Lab}) {
            QVERIFY2(manual->isEnabled() == !autoChecked, qPrintable(manual->objectName()));
        }
    }

    // While connected the strip stays locked, whatever the program did meanwhile, and the
    // windows the main window opens keep their controls.
    void theStripStaysLockedWhileConnected() {
        // The steps run in order on one connection: connect, read parameters, switch language.
        // After each step a real mouse click on the second interface must leave the choice at
        // index 0, because the group stays locked.
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        ConnectionStrip& strip = *main->strip;
        const QList<QWidget*> companions = {program.settingsWindow(), program.aboutWindow()};
        // Checks the settings and about windows and every widget under them. It warns with the
        // object name of the first disabled one.
        const auto companionsUsable = [&] {
            for (QWidget* window : companions) {
                QList<QWidget*> controls = window->findChildren<QWidget*>();
                controls << window;
                for (QWidget* control : controls) {
                    if (!control->isEnabled()) {
                        qWarning("%s is disabled", qPrintable(control->objectName()));
                        return false;
                    }
                }
            }
            return true;
        };
        const struct {
            const char* name;
            std::function<void()> action;
        } steps[] = {
            {"connected", [main] { main->Init_BtnClick(); }},
            {"parameters read", [main] { main->TabSheet2->Read_Btn->click(); }},
            {"language switched", [main] { main->Lan_BtnClick(); }},
        };
        for (const auto& step : steps) {
            step.action();
            QVERIFY2(main->session().link.facade(), step.name);
            QTest::mouseClick(strip.Interface_RGB->findChildren<QRadioButton*>().at(1),
                              Qt::LeftButton);
            QCOMPARE(strip.Interface_RGB->itemIndex(), 0);
            for (QWidget* locked : std::initializer_list<QWidget*>{
                     strip.Interface_RGB, strip.RadioGroup1, strip.IDNum_ED, strip.SlaveID_ED,
                     strip.Auto_CB, strip.Init_Btn}) {
                QVERIFY2(!locked->isEnabled(), qPrintable(QString::fromLatin1(step.name) +
                                                          QLatin1Char(' ') + locked->objectName()));
            }
            QVERIFY2(companionsUsable(), step.name);
        }
        // After disconnecting, the strip is usable again and the companion windows are still
        // untouched.
        main->DeInit_BtnClick();
        QVERIFY(strip.Interface_RGB->isEnabled());
        QVERIFY(companionsUsable());
        QVERIFY2(dialogs.calls.empty(), qPrintable(Texts(dialogs)));
    }

    // The line gets a master at 0 and a plain slave at 2 besides the drive. The search must pass
    // over them and find the drive at 3, although 9 is the stored address and a rate below the
    // search's minimum is stored.
    void automaticWayFindsTheDriveAmongOtherStations() {
        vline::VirtualLine& line = vdrive::EmbeddedLine::line();
        QCOMPARE(line.addMaster(0, vline::StationKind::MasterInRing), vline::LineResult::Ok);
        QCOMPARE(line.addPlainSlave(2, 0x1234), vline::LineResult::Ok);
        StoreSettings({{"Baudrate", 3}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "9"}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->strip->Auto_CB->click();
        QVERIFY(!main->strip->SlaveID_ED->isEnabled());
        QVERIFY(!main->strip->RadioGroup1->isEnabled());

        main->Init_BtnClick();
        QVERIFY2(dialogs.calls.empty(), qPrintable(Texts(dialogs)));
        QVERIFY(Connected(main));
        QCOMPARE(main->strip->SlaveID_ED->text(), QStringLiteral("3"));
        QCOMPARE(main->session().link.facade()->slaveAddress(), 3);
        // The search needs at least 1.5 MBaud and keeps the raised rate.
        QCOMPARE(StoredInteger("Baudrate"), 6);
        QCOMPARE(main->strip->RadioGroup1->itemIndex(), 1);
        main->close();
    }

    // Parameter 922 is written on the drive over a manual connection, then the automatic way is
    // used. It must follow the drive's value, not the stored PPO: telegram type 0, RadioGroup1 at
    // 0, maxSollstrom_ED hidden. Dialogs other than Stop ones are allowed.
    void automaticWaySwitchesToTheDrivesTelegram() {
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        // The drive is set to PPO1 beforehand.
        main->Init_BtnClick();
        QVERIFY(Connected(main));
        QCOMPARE(main->session().link.write(922, 1), 0);
        QCOMPARE(vdrive::EmbeddedLine::drive()->parameter(922), std::optional<std::int32_t>(1));
        main->DeInit_BtnClick();

        main->strip->Auto_CB->click();
        main->Init_BtnClick();
        for (const auto& call : dialogs.calls) {
            QVERIFY2(call.icon != MessageIcon::Stop, qPrintable(Texts(dialogs)));
        }
        QVERIFY(Connected(main));
        QCOMPARE(main->strip->RadioGroup1->itemIndex(), 0);
        QCOMPARE(main->session().link.facade()->telegramType(), std::uint8_t{0});
        QCOMPARE(main->TabSheet1->maxSollstrom_ED->isVisibleTo(main->TabSheet1), false);
        QTRY_VERIFY_WITH_TIMEOUT(!main->TabSheet1->Label37->text().isEmpty(), 5000);
        main->close();
    }

    // The drive is detached from address 3 and AutoInit is stored. The automatic search ends with
    // NoSlaveFound, and Init can be clicked again.
    void automaticWayWithoutADrive() {
        vdrive::EmbeddedLine::line().detach(3);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"AutoInit", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->Init_BtnClick();
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].text, LookupText(1, QStringLiteral("NoSlaveFound")));
        QCOMPARE(dialogs.calls[0].caption, QStringLiteral("Error"));
        QVERIFY(main->strip->Init_Btn->isEnabled());
    }

    // All four pairs of opening (button, menu) and closing (button, menu) are tried. Each close
    // must return button, menu and label to their unconnected state, so the next pair starts from
    // the same state.
    void closingAndReopeningThroughButtonAndMenu() {
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        const std::function<void()> opens[] = {[main] { main->strip->Init_Btn->click(); },
                                               [main] { main->menu->Init1->trigger(); }};
        const std::function<void()> closes[] = {
            [main] { main->strip->DeInit_Btn->click(); },
            [main] { main->menu->Kommunikationschliessen1->trigger(); }};
        for (const auto& open : opens) {
            for (const auto& close : closes) {
                open();
                QVERIFY(Connected(main));
                close();
                QVERIFY(!main->session().cyclicThread);
                QVERIFY(!main->session().link.facade());
                QVERIFY(main->strip->Init_Btn->isEnabled());
                QVERIFY(main->menu->Init1->isEnabled());
                QVERIFY(!main->menu->Kommunikationschliessen1->isEnabled());
                QVERIFY(main->strip->SlvFnd_Lab->text().isEmpty());
            }
        }
        QVERIFY2(dialogs.calls.empty(), qPrintable(Texts(dialogs)));
    }

    // Texts built into the program in both languages: every language other than 0 is German.
    void builtInTextsTreatEveryLanguageButEnglishAsGerman_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << 0 << false;
        QTest::newRow("German") << 1 << true;
        QTest::newRow("2") << 2 << true;
    }

    // Address 5 holds no drive, so the first Init fails with the built-in texts in the chosen
    // language. The connection at 3 then checks a parameter-error text and the status after
    // saving. Language 2 must give German like 1.
    void builtInTextsTreatEveryLanguageButEnglishAsGerman() {
        QFETCH(int, language);
        QFETCH(bool, german);
        StoreSettings({{"Baudrate", 9},
                       {"Interface", 0},
                       {"PPO", 1},
                       {"SlaveAddress", "5"},
                       {"Language", language}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->Init_BtnClick();
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].text,
                 german ? QStringLiteral("Konnte an Adresse 5 keinen Slave finden.")
                        : QStringLiteral("No Slave found at ID 5"));
        QCOMPARE(dialogs.calls[0].caption,
                 german ? QStringLiteral("Fehler") : QStringLiteral("Error"));
        QCOMPARE(main->StatusBar1->currentMessage(),
                 german ? QStringLiteral("keinen Slave gefunden an Adresse 5")
                        : QStringLiteral("No Slave found on address 5"));

        main->strip->SlaveID_ED->setText(QStringLiteral("3"));
        main->Init_BtnClick();
        QVERIFY(Connected(main));
        ParameterTab& parameters = *main->TabSheet2;
        parameters.Label47->clear();
        // A default-built PPO2 carries no error, so the "no error" text is expected.
        parameters.showParameterError(PPO2{});
        QCOMPARE(parameters.Label47->text(),
                 german ? QStringLiteral("kein Fehler!") : QStringLiteral("no Error!"));
        main->PageControl1->setCurrentWidget(&parameters);
        LetMonitoringPassEnd();
        parameters.ParameterSpeichern->click();
        QCOMPARE(main->StatusBar1->currentMessage(),
                 german ? QStringLiteral("Daten wurden erfolgreich gespeichert...")
                        : QStringLiteral("Data were saved successfully..."));
        main->close();
    }

    // The last monitoring pass may leave a display update waiting; once the thread has ended it
    // must not overwrite the closing text.
    void closingTextStaysAfterTheLastDisplayUpdate() {
        // Waits until the display shows values, so updates are running before the disconnect.
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        main->Init_BtnClick();
        QVERIFY(Connected(main));
        QTRY_VERIFY_WITH_TIMEOUT(!main->TabSheet1->Label37->text().isEmpty(), 5000);

        main->DeInit_BtnClick();
        const QString closed = LookupText(1, QStringLiteral("Kommunikation_schliessen_OK"));
        QCOMPARE(main->StatusBar1->currentMessage(), closed);
        // Three display intervals are enough for any update left waiting by the last pass to have
        // run.
        QTest::qWait(3 * CyclicValuesDisplay::kIntervalMs);
        QCOMPARE(main->StatusBar1->currentMessage(), closed);
        QVERIFY2(dialogs.calls.empty(), qPrintable(Texts(dialogs)));
    }

    // Connecting, the search of the automatic way, a search that pulses "AUS 1" in every round
    // and the bus scan leave the window answering; a close in the middle ends the program within
    // a second, and the last exchange the drive saw had the start bit off.
    void closeDuringEachOperationEndsWithinASecondWithTheStartBitCleared_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("closeAfterMs");
        QTest::newRow("connecting") << QStringLiteral("connect") << 150;
        QTest::newRow("AutoInit") << QStringLiteral("autoinit") << 300;
        QTest::newRow("search with AUS 1") << QStringLiteral("search") << 0;
        QTest::newRow("bus scan") << QStringLiteral("scan") << 300;
    }

    // Each row starts its operation from the event loop and closes in the middle of it. It then
    // checks the stall until the close, the time from close to program end, and that the last
    // exchange had the start bit clear.
    void closeDuringEachOperationEndsWithinASecondWithTheStartBitCleared() {
        QFETCH(QString, operation);
        QFETCH(int, closeAfterMs);
        RealTimeProgram run;
        TMain_Frm* main = run.main;
        const bool search = operation == QLatin1String("search");
        if (operation == QLatin1String("scan")) {
            run.startFromTheEventLoop([] {
                NetScan()->show();
                NetScan()->Seek_Btn->click();
            });
        } else {
            main->strip->Auto_CB->setChecked(operation != QLatin1String("connect"));
            if (search) {
                main->TabSheet1->STW_CB->setCurrentIndex(kOff1Command);
            }
            run.startFromTheEventLoop([main] { main->strip->Init_Btn->click(); });
        }
        if (search) {
            // The connection stands and the rounds pulse: the drive has seen the start bit.
            const ExchangeRecorder& recorder = *run.recorder;
            // The recorder is captured by reference; run outlives the waiting done in closeMs.
            run.closeWhen([&recorder] { return OffPulses(recorder) >= 3; }, 0);
        } else {
            run.closeWhen([] { return true; }, closeAfterMs);
        }
        const qint64 closeMs = run.closeMs();
        QVERIFY2(run.stallMs <= kMaxStallMs,
                 qPrintable(QStringLiteral("the window did not answer for %1 ms (more on a "
                                           "loaded machine)")
                                .arg(run.stallMs)));
        QVERIFY2(closeMs <= kMaxCloseMs, qPrintable(QStringLiteral("the close took %1 ms (more on "
                                                                   "a loaded machine)")
                                                        .arg(closeMs)));
        const std::vector<ExchangeRecorder::Exchange> exchanges = run.recorder->exchanges();
        if (search) {
            // Exchanges both before and after the close show that the close itself still reached
            // the drive.
            QVERIFY(run.exchangesBeforeClose > 0);
            QVERIFY(exchanges.size() > run.exchangesBeforeClose);
            // The search had not ended: the close came in the middle of its rounds.
            QVERIFY(OffPulses(*run.recorder) < 20);
        }
        // The bus scan may record no exchange, so the start-bit check runs only when there is one.
        if (!exchanges.empty()) {
            QCOMPARE(exchanges.back().controlWord & kStartBit, 0);
        }
    }

    // While the connection opens the window answers: Init cannot be clicked again, and
    // "Kommunikation schliessen" cancels the opening; the strip is as before it.
    void deInitCancelsAConnectionWhileItOpens() {
        // The condition holds as soon as the opening has made a facade, that is while it is still
        // under way. There the locks are checked, a second Init is tried and Kommunikation
        // schliessen is clicked. The strip must then be as before, with only the closing message
        // in the status bar.
        RealTimeProgram run;
        TMain_Frm* main = run.main;
        main->strip->Auto_CB->setChecked(true);
        run.startFromTheEventLoop([main] { main->strip->Init_Btn->click(); });
        bool cancelled = false;
        When(
            main, [main] { return main->session().link.facade() != nullptr; },
            [main, &cancelled] {
                cancelled = true;
                QVERIFY(!main->strip->Init_Btn->isEnabled());
                QVERIFY(!main->menu->Init1->isEnabled());
                QVERIFY(!main->menu->Bussuche1->isEnabled());
                QVERIFY(!main->strip->Interface_RGB->isEnabled());
                QVERIFY(main->strip->DeInit_Btn->isEnabled());
                // A second opening does not start inside the first.
                main->Init_BtnClick();
                main->strip->DeInit_Btn->click();
            });
        // cancelled guards against an Init button that was enabled only because the opening never
        // began.
        QVERIFY(WaitFor(
            [main, &cancelled] { return cancelled && main->strip->Init_Btn->isEnabled(); }, 10000));
        QVERIFY2(run.stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(run.stalls)));
        QVERIFY2(run.dialogs.calls.empty(), qPrintable(Texts(run.dialogs)));
        QVERIFY(!main->session().cyclicThread);
        QVERIFY(!main->session().link.facade());
        QVERIFY(!main->strip->DeInit_Btn->isEnabled());
        QVERIFY(main->menu->Init1->isEnabled());
        QVERIFY(main->menu->Bussuche1->isEnabled());
        QVERIFY(!main->menu->Kommunikationschliessen1->isEnabled());
        QCOMPARE(main->StatusBar1->currentMessage(),
                 LookupText(1, QStringLiteral("Kommunikation_schliessen_OK")));
        // The opening gave way before it read the drive's telegram type.
        QVERIFY(run.recorder->requestsFor(922).empty());
    }

    // The search of the automatic way with "AUS 1" chosen pulses the bit in each of its 100
    // rounds (about 20 s): the window answers, shows how far it has come, and
    // "Kommunikation schliessen" stops it at once; the drive sees the start bit off.
    void deInitStopsTheSearchAtOnceWithTheStartBitCleared() {
        // After four pulses the stop is clicked. The link's control word is read right after the
        // click, so the start bit must already be clear before any exchange. A second watch times
        // how long until the drive's last word shows it clear, allowing one stall plus one bus
        // cycle.
        RealTimeProgram run;
        TMain_Frm* main = run.main;
        QProgressBar* progress = main->findChild<QProgressBar*>(QStringLiteral("Progress_Bar"));
        QVERIFY(progress);
        main->strip->Auto_CB->setChecked(true);
        main->TabSheet1->STW_CB->setCurrentIndex(kOff1Command);
        run.startFromTheEventLoop([main] { main->strip->Init_Btn->click(); });
        const ExchangeRecorder& recorder = *run.recorder;
        bool progressShown = false;
        int roundsShown = 0;
        bool initLocked = false;
        bool clearedAtOnce = false;
        int pulsesAtStop = 0;
        QElapsedTimer stopping;
        qint64 stopMs = -1;
        When(
            main, [&recorder] { return OffPulses(recorder) >= 4; },
            [&] {
                progressShown = progress->isVisible();
                roundsShown = progress->value();
                initLocked = !main->strip->Init_Btn->isEnabled();
                stopping.start();
                main->strip->DeInit_Btn->click();
                clearedAtOnce = !(main->session().link.controlWord() & kStartBit);
                pulsesAtStop = OffPulses(recorder);
            });
        When(
            main, [&] { return stopping.isValid() && !(recorder.lastWord(1) & kStartBit); },
            [&] { stopMs = stopping.elapsed(); });
        QVERIFY(WaitFor([&] { return stopMs >= 0 && main->strip->Init_Btn->isEnabled(); }, 30000));
        QVERIFY(progressShown);
        // The bar must have moved past the first rounds but be far from the end, so the stop came
        // in the middle of the search.
        QVERIFY2(roundsShown >= 2 && roundsShown < 10, qPrintable(QString::number(roundsShown)));
        QVERIFY(initLocked);
        QVERIFY(clearedAtOnce);
        QVERIFY2(stopMs <= kMaxStallMs + kBusCycleMs,
                 qPrintable(QStringLiteral("the drive saw the stop after %1 ms (more on a loaded "
                                           "machine)")
                                .arg(stopMs)));
        QVERIFY2(run.stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(run.stalls)));
        QVERIFY(!progress->isVisible());
        QVERIFY(!main->session().link.facade());
        const std::vector<ExchangeRecorder::Exchange> exchanges = run.recorder->exchanges();
        QCOMPARE(exchanges.back().controlWord & kStartBit, 0);
        // The rounds ended: the bit that was pulsed is back on, no further pulse came.
        QCOMPARE(exchanges.back().controlWord & 0x0001, 1);
        // No pulse may follow the stop, so the count cannot exceed the one taken at the click.
        QVERIFY(OffPulses(*run.recorder) <= pulsesAtStop);
        QVERIFY2(run.dialogs.calls.empty(), qPrintable(Texts(run.dialogs)));
    }

    // The bus scan runs while its window answers; closing the window stops it.
    void closingTheScanWindowStopsTheScan() {
        // The scan window is shown before the scan is started from the event loop. After 200 ms it
        // must be running. Close_Btn is timed as a direct call, and 800 ms later the grid must
        // still hold only its two rows, the second one empty.
        RealTimeProgram run;
        TNetScan_Frm* scan = NetScan();
        scan->show();
        run.startFromTheEventLoop([scan] { scan->Seek_Btn->click(); });
        QTest::qWait(200);
        QVERIFY(!scan->Seek_Btn->isEnabled());
        QVERIFY(scan->Close_Btn->isEnabled());
        QCOMPARE(scan->StatusBar1->currentMessage(), LookupText(1, QStringLiteral("BusNodes")));
        QElapsedTimer closing;
        closing.start();
        scan->Close_Btn->click();
        const qint64 closeMs = closing.elapsed();
        QVERIFY(!scan->isVisible());
        QVERIFY2(run.stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(run.stalls)));
        QVERIFY2(closeMs <= kMaxCloseMs, qPrintable(QString::number(closeMs)));
        QTest::qWait(800);
        // The stopped scan left nothing behind that writes into the grid.
        QCOMPARE(scan->Grid->rowCount(), 2);
        QVERIFY(scan->Grid->item(1, 0) == nullptr || scan->Grid->item(1, 0)->text().isEmpty());
    }

    // lastSlaveAddress looks for cells with the given prefix in row 0 and returns the number of
    // the last one: 12 from "Slave 12". It returns nullopt when no cell starts with the prefix.
    void liveListRowsNameTheLastSlave() {
        LiveListTable table;
        table.setRowCount(4);
        table.setCellText(0, 1, QStringLiteral("Master 1"));
        table.setCellText(0, 2, QStringLiteral("Slave 2"));
        table.setCellText(0, 3, QStringLiteral("Slave 12"));
        QCOMPARE(table.lastSlaveAddress(QStringLiteral("Slave")), std::optional<int>(12));
        QCOMPARE(table.lastSlaveAddress(QStringLiteral("Station")), std::nullopt);
    }

private:
    // The current test's case; init replaces it before each test function.
    std::unique_ptr<TestHome> home_;
};

// The fast timing is set in the environment before the application and the tests exist, so every
// program starts on the fast line unless a test rebuilds it.
int main(int argc, char** argv) {
    qputenv("TRELVIK_VLINE_TIMING", "fast");
    QApplication application(argc, argv);
    ConnectionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ConnectionTest.moc"
