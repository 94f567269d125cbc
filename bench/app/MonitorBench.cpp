// Starts the real program objects headless with the embedded drive in real-time mode, connects,
// monitors on the Position tab for a while and prints the process's processor seconds per wall
// second, and the time from the start to the shown main window. With "trace" the telegram trace
// window is open and recording all the while.
//
// Usage: app_monitor_bench <baud-rate code> [seconds] [trace]   (run with
// QT_QPA_PLATFORM=offscreen and a private XDG_CONFIG_HOME; bench/app/run_monitor_bench.sh does
// that for codes 9 and 6, and for code 9 with the trace)

#include "BenchSettings.h"
#include "DialogService.h"
#include "PositionTab.h"
#include "TMain_Frm.h"
#include "TTimerThread.h"
#include "TTrace_Frm.h"
#include "TrelvikProgram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Answers nothing: the benchmark stores every setting, so no box should appear.
class SilentDialogs : public DialogService {
public:
    DialogAnswer messageBox(const QString& text, const QString&, MessageIcon,
                            MessageButtons) override {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        return DialogAnswer::Cancel;
    }
    void showMessage(const QString& text) override { messageBox(text, {}, {}, {}); }
    QString inputBox(const QString&, const QString&, const QString& d) override { return d; }
    QString passwordBox(const QString&, const QString&, const QString& d) override { return d; }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
};

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const int baudRateCode = argc > 1 ? std::atoi(argv[1]) : 9;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const bool withTrace = argc > 3 && std::strcmp(argv[3], "trace") == 0;
    qputenv("TRELVIK_VLINE_TIMING", "realtime");
    StoreBenchSettings(baudRateCode);
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    SilentDialogs dialogs;
    TrelvikProgram program(dialogs, {QStringLiteral("trelvik"), QStringLiteral("/NOSPLASH")});
    if (!program.start()) {
        return 1;
    }
    const double startupMs = static_cast<double>(sinceStart.nsecsElapsed()) / 1e6;
    TMain_Frm* main = program.mainWindow();
    main->Init_BtnClick();
    if (!main->session().cyclicThread ||
        main->session().cyclicThread->mode() != TTimerThread::kMonitoringMode) {
        std::fprintf(stderr, "the connection did not open\n");
        return 1;
    }
    QWidget* trace = program.window(QStringLiteral("Trace_Frm"));
    if (withTrace) {
        trace->show();
    }
    const double cpuBefore = ProcessorSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
    QApplication::exec();
    const double cpuPerWallSecond =
        (ProcessorSeconds() - cpuBefore) / (static_cast<double>(wall.nsecsElapsed()) / 1e9);
    // What the display showed last, as evidence that the monitor ran.
    std::printf("last display: %s | %s | %s\n", qPrintable(main->TabSheet1->Label37->text()),
                qPrintable(main->TabSheet1->Temperatur_Lab->text()),
                qPrintable(main->TabSheet1->Istpos_Lab->text()));
    if (withTrace) {
        std::printf("trace: %zu telegrams recorded\n",
                    qobject_cast<TTrace_Frm*>(trace)->model().recordCount());
    }
    QElapsedTimer closing;
    closing.start();
    main->close();
    std::printf("baud-rate code %d%s: start-up to shown main window %.0f ms, processor %.3f s per "
                "wall second over %d s of monitoring, close %.0f ms\n",
                baudRateCode, withTrace ? " with the trace window" : "", startupMs,
                cpuPerWallSecond, seconds, static_cast<double>(closing.nsecsElapsed()) / 1e6);
    return 0;
}
