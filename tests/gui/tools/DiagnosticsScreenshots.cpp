// Writes pictures of the bus scan after a scan and of the trace window recording the monitoring
// of the connected drive into the folder given on the command line. Run it under a (virtual)
// display; it is a tool, not a test.
#include "GuiTestSupport.h"
#include "TNetScan_Frm.h"
#include "TTrace_Frm.h"
#include "VirtualLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>

#include <cstdio>

namespace {

void Settle(int milliseconds) {
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < milliseconds) {
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const auto home = gui_test::FreshCase(vline::TimingMode::Fast);
    vline::VirtualLine& line = vdrive::EmbeddedLine::line();
    line.addMaster(60, vline::StationKind::MasterInRing);
    line.addPlainSlave(61, 0x1234);
    bool saved = true;
    {
        gui_test::StoreSettings(
            {{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(
            dialogs, {QStringLiteral("diagnostics_screenshots"), QStringLiteral("/NOSPLASH")});
        program.start();
        auto* scan = qobject_cast<TNetScan_Frm*>(program.window(QStringLiteral("NetScan_Frm")));
        scan->show();
        scan->Seek_Btn->click();
        Settle(500);
        saved = scan->grab().save(folder.filePath(QStringLiteral("bus-scan.png")));
        scan->Close_Btn->click();
    }
    gui_test::ConnectedProgram program;
    auto* trace = qobject_cast<TTrace_Frm*>(program.program->window(QStringLiteral("Trace_Frm")));
    trace->show();
    trace->Time_CB->setChecked(true);
    Settle(1500);
    trace->Break_Btn->click();
    Settle(300);
    saved = trace->grab().save(folder.filePath(QStringLiteral("trace-window.png"))) && saved;
    return saved ? 0 : 1;
}
