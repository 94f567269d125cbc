// Writes a picture of the simulation window after a run of the documentation's example (motor
// "563" there and back), and after the same blocks ran on the virtual drive, to the file given on
// the command line. Run it under a
// (virtual) display; it is a tool, not a test.
#include "GuiTestSupport.h"
#include "ParameterTab.h"
#include "RunOnDriveSetup.h"
#include "TShowSim_Frm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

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
    auto* window = qobject_cast<TShowSim_Frm*>(program.program->window("ShowSim_Frm"));
    // The documentation's example, two revolutions out and back; the drive's speed word and
    // positioning window suited to its speeds and whole revolutions.
    const QString error = LoadSimulationFile(
        *program.main, *window, TRELVIK_SOURCE_DIR "/docs/examples/there-and-back.sim");
    DriveLink& link = program.main->session().link;
    if (!error.isEmpty() || link.write(8, 20) != 0 || link.write(29, 1) != 0) {
        std::fprintf(stderr, "the drive or the main window could not be prepared: %s\n",
                     qPrintable(error));
        return 1;
    }
    // The Parameter tab reads the units back from the drive, so the charts name them.
    program.main->TabSheet2->Read_BtnClick();
    program.main->PageControl1->setCurrentIndex(2);
    window->resize(1100, 820);
    window->show();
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
