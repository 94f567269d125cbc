// How long the window stops answering while it talks to the drive, and how long the program takes
// to end when it is closed in the middle of it. Starts the real program objects headless against
// the embedded drive on a line that keeps the pace of a real bus, runs each operation from the
// window as a user would, measures the longest gap of the event loop (a zero-timer heartbeat)
// until the close, then closes the main window and ends the program.
//
// Prints one line per operation: OPERATION max_stall_ms=N close_ms=N
// Goal: every stall at most 100 ms, every close at most 1000 ms.
//
// Usage: app_stall_bench [operation ...]   (run with QT_QPA_PLATFORM=offscreen and a private
// XDG_CONFIG_HOME; bench/app/run_stall_bench.sh does that)

#include "BenchSettings.h"
#include "BlockTableTab.h"
#include "ConnectionStrip.h"
#include "EmbeddedLine.h"
#include "EnduranceTab.h"
#include "MotorParameterTab.h"
#include "ParameterTab.h"
#include "PositionTab.h"
#include "QuietDialogs.h"
#include "RunOnDriveSetup.h"
#include "StallMonitor.h"
#include "TMain_Frm.h"
#include "TNetScan_Frm.h"
#include "TParameterliste_Frm.h"
#include "TShowSim_Frm.h"
#include "TrelvikProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct Operation {
    const char* name;
    // Connect with Init before the measurement starts.
    bool connectFirst;
    // Started from the event loop, so a handler that blocks shows as a stall.
    std::function<void(TMain_Frm&)> start;
    // How long it runs before the close.
    int runMs;
    // Set-up after the connection and before the measurement, if the operation needs one.
    std::function<void(TrelvikProgram&, QuietDialogs&)> prepare = {};
};

template <typename T> T* Find(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<T*>(window); found && window->objectName() == name) {
            return found;
        }
    }
    return nullptr;
}

// The automatic way's search with "AUS 1" chosen: each of its 100 settling rounds pulses the bit
// (about 20 s in all).
void StartSearch(TMain_Frm& main) {
    constexpr int kOff1Command = 3;
    main.TabSheet1->STW_CB->setCurrentIndex(kOff1Command);
    main.strip->Auto_CB->setChecked(true);
    main.strip->Init_Btn->click();
}

// The window's first paint after the start is not part of any operation.
void LetTheWindowSettle() {
    constexpr int kSettleMs = 300;
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < kSettleMs) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

void StartGeneralTest(TMain_Frm& main) {
    EnduranceTab& tab = *main.TabSheet4;
    main.PageControl1->setCurrentWidget(&tab);
    tab.ZielA_ED->setText(QStringLiteral("3000"));
    tab.ZielB_ED->setText(QStringLiteral("0"));
    tab.StartAllg_Btn->click();
}

// The parameter list window opened from the Parameter tab, reading the whole list.
void StartParameterListRead(TMain_Frm& main) {
    main.PageControl1->setCurrentWidget(main.TabSheet2);
    main.TabSheet2->ShowParameterlist_Btn->click();
    if (auto* list = Find<TParameterliste_Frm>("Parameterliste_Frm")) {
        list->Read_Btn->click();
    }
}

TShowSim_Frm* SimulationWindow(TrelvikProgram& program) {
    return qobject_cast<TShowSim_Frm*>(program.window(QStringLiteral("ShowSim_Frm")));
}

// The documentation's example set up in the drive and the program as the user sets it up, and
// simulated; the user agrees to run it on the drive.
void PrepareRunOnDrive(TrelvikProgram& program, QuietDialogs& dialogs) {
    TShowSim_Frm* window = SimulationWindow(program);
    const QString error = LoadSimulationFile(
        *program.mainWindow(), *window, TRELVIK_SOURCE_DIR "/docs/examples/there-and-back.sim");
    if (!error.isEmpty()) {
        std::printf("run_on_drive could not be set up: %s\n", qPrintable(error));
        return;
    }
    window->show();
    window->SimStart_BtnClick();
    dialogs.agree = true;
}

// "START" and a target far away on the Position tab: the target's write goes out while the
// monitoring reads, and the drive moves until the close.
void StartMove(TMain_Frm& main) {
    constexpr int kStartCommand = 1;
    PositionTab& tab = *main.TabSheet1;
    tab.STW_CB->setCurrentIndex(kStartCommand);
    emit tab.STW_CB->activated(kStartCommand);
    const double position = vdrive::EmbeddedLine::drive()->status().position;
    tab.Sollpos_ED->setText(QString::number(static_cast<long long>(position) + 5000));
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(tab.Sollpos_ED, &leave);
}

const Operation kOperations[] = {
    {"connect", false, [](TMain_Frm& main) { main.strip->Init_Btn->click(); }, 3000},
    {"autoinit", false,
     [](TMain_Frm& main) {
         main.strip->Auto_CB->setChecked(true);
         main.strip->Init_Btn->click();
     },
     3000},
    {"search", false, StartSearch, 3000},
    {"endurance_general", true, StartGeneralTest, 3000},
    {"endurance_general_stop", true,
     [](TMain_Frm& main) {
         StartGeneralTest(main);
         QTimer::singleShot(2000, main.TabSheet4,
                            [&main] { main.TabSheet4->StopAllg_Btn->click(); });
     },
     3000},
    {"endurance_4m", true,
     [](TMain_Frm& main) {
         main.PageControl1->setCurrentWidget(main.TabSheet4);
         main.TabSheet4->StartFourMDauer_Btn->click();
     },
     3000},
    {"block_table_read", true,
     [](TMain_Frm& main) {
         main.PageControl1->setCurrentWidget(main.TabSheet3);
         main.TabSheet3->readrefTab_Btn->click();
     },
     1500},
    {"parameter_tab_read", true,
     [](TMain_Frm& main) {
         main.PageControl1->setCurrentWidget(main.TabSheet2);
         main.TabSheet2->Read_Btn->click();
     },
     500},
    {"parameter_tab_write", true,
     [](TMain_Frm& main) {
         main.PageControl1->setCurrentWidget(main.TabSheet2);
         main.TabSheet2->Write_Btn->click();
     },
     300},
    {"parameter_list_read", true, StartParameterListRead, 1000},
    {"motor_set_read", true,
     [](TMain_Frm& main) {
         main.PageControl1->setCurrentWidget(main.TabSheet5);
         main.TabSheet5->GetMotVal_Btn->click();
     },
     500},
    {"position_move", true, StartMove, 3000},
    {"bus_scan", false,
     [](TMain_Frm&) {
         if (TNetScan_Frm* scan = Find<TNetScan_Frm>("NetScan_Frm")) {
             scan->show();
             scan->Seek_Btn->click();
         }
     },
     3000},
    {"run_on_drive", true,
     [](TMain_Frm&) {
         if (TShowSim_Frm* window = Find<TShowSim_Frm>("ShowSim_Frm")) {
             window->RunOnDrive_Btn->click();
         }
     },
     2000, PrepareRunOnDrive},
};

void Run(const Operation& operation) {
    StoreBenchSettings();
    vline::LineConfig config;
    config.timing = vline::TimingMode::RealTime;
    vdrive::EmbeddedLine::rebuild(config);
    QuietDialogs dialogs;
    auto program = std::make_unique<TrelvikProgram>(
        dialogs, QStringList{QStringLiteral("trelvik"), QStringLiteral("/NOSPLASH")});
    if (!program->start()) {
        std::printf("%s did not start\n", operation.name);
        return;
    }
    TMain_Frm& main = *program->mainWindow();
    if (operation.connectFirst) {
        main.Init_BtnClick();
    }
    if (operation.prepare) {
        operation.prepare(*program, dialogs);
    }
    LetTheWindowSettle();
    StallMonitor stalls;
    stalls.start();
    QEventLoop loop;
    qint64 stallMs = 0;
    QElapsedTimer closing;
    bool started = false;
    bool closed = false;
    QTimer::singleShot(0, &main, [&] {
        operation.start(main);
        started = true;
        if (closed) {
            loop.quit();
        }
    });
    QTimer::singleShot(operation.runMs, &loop, [&] {
        stallMs = stalls.maxStallMs();
        closing.start();
        main.close();
        closed = true;
        if (started) {
            loop.quit();
        }
    });
    loop.exec();
    // A close asked for while the connection opened ends the program once the opening gave way.
    while (main.isVisible()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    program.reset();
    std::printf("%s max_stall_ms=%lld close_ms=%lld\n", operation.name,
                static_cast<long long>(stallMs), static_cast<long long>(closing.elapsed()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("TRELVIK_VLINE_TIMING", "realtime");
    QApplication application(argc, argv);
    const QStringList chosen = QApplication::arguments().mid(1);
    for (const Operation& operation : kOperations) {
        if (chosen.isEmpty() || chosen.contains(QLatin1String(operation.name))) {
            Run(operation);
        }
    }
    return 0;
}
