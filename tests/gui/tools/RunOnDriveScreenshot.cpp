// Writes a picture of the simulation window after a run of motor "563" there and back, and after
// the same blocks ran on the virtual drive, to the file given on the command line. Run it under a
// (virtual) display; it is a tool, not a test.
#include "GuiTestSupport.h"
#include "RunOnDriveSetup.h"
#include "TShowSim_Frm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    // The line keeps a real bus's pace, so the drive's time stamps are real time.
    const auto home = gui_test::FreshCase(vline::TimingMode::RealTime);
    gui_test::ConnectedProgram program;
    // 40 mm out at 40 mm/s, a pause, and back at 20 mm/s.
    if (!PrepareSimulationInputs(*program.main, {{"40", "400", "1", "40", "400", "400", "5000"},
                                                 {"0", "400", "33", "20", "400", "400", "5000"}})) {
        std::fprintf(stderr, "the drive or the main window could not be prepared\n");
        return 1;
    }
    program.main->PageControl1->setCurrentIndex(2);
    auto* window = qobject_cast<TShowSim_Frm*>(program.program->window("ShowSim_Frm"));
    window->resize(1100, 820);
    window->show();
    window->Motor_CB->setCurrentIndex(0);
    window->Motor_CBChange();
    window->SimTime_SED->setValue(4);
    window->SimStart_BtnClick();
    program.dialogs.answers = {DialogAnswer::Yes};
    window->RunOnDrive_BtnClick();
    QElapsedTimer waited;
    waited.start();
    while (window->DriveRunning() && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QApplication::processEvents();
    return !window->DriveRunning() && window->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
