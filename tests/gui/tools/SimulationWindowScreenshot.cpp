// Writes a picture of the simulation window after a run of motor "563" over two blocks (there
// and back) to the file given on the command line. A tool, not a test.
#include "FakeDriveLink.h"
#include "ScriptedDialogService.h"
#include "SimulationTestData.h"
#include "TShowSim_Frm.h"
#include "Texts.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 2;
    }
    Texts::setLanguage(0);
    FakeDriveLink link;
    link.values = {{{1, 0}, 12}, {{205, 0}, 1}, {{3, 0}, 16384}, {{2, 0}, 360},
                   {{4, 0}, 80}, {{204, 0}, 1}, {{5, 0}, 0}};
    ScriptedDialogService dialogs;
    SimulationSources sources;
    sources.controllerTexts = [] { return FactoryControllerTexts(); };
    sources.blockRows = [] {
        return std::vector<BlockRow>{{"2", "1000", "1", "10", "100", "100", "5000"},
                                     {"0", "1000", "33", "5", "100", "100", "5000"}};
    };
    sources.positionUnit = [] { return QStringLiteral("U"); };
    sources.timeUnit = [] { return QStringLiteral("s"); };
    TShowSim_Frm window(link, dialogs, sources);
    window.resize(1100, 820);
    window.show();
    window.Motor_CB->setCurrentIndex(0);
    window.Motor_CBChange();
    window.SimTime_SED->setValue(3);
    window.SimStart_BtnClick();
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
