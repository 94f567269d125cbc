// Writes a picture of the parameter list after a comparison with the drive (one row changed on
// the drive since the file was saved) into the folder given on the command line. Run it under a
// (virtual) display; it is a tool, not a test.
#include "GuiTestSupport.h"
#include "ParameterTab.h"
#include "TParameterliste_Frm.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const auto home = gui_test::FreshCase(vline::TimingMode::Fast);
    gui_test::ConnectedProgram program;
    TMain_Frm* main = program.main;
    main->PageControl1->setCurrentWidget(main->TabSheet2);
    auto* list = qobject_cast<TParameterliste_Frm*>(program.program->window("Parameterliste_Frm"));
    main->TabSheet2->ShowParameterlist_Btn->click();
    list->Read_Btn->click();
    const QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("satz.kvd"));
    program.dialogs.fileAnswers.push_back(path);
    list->Save_Btn->click();
    const auto upper = vdrive::EmbeddedLine::drive()->parameter(7).value_or(0);
    main->session().link.write(7, upper - 500);
    program.dialogs.fileAnswers.push_back(path);
    list->Open_Btn->click();
    list->Compare_Btn->click();
    list->resize(560, 640);
    QApplication::processEvents();
    const bool saved = list->grab().save(folder.filePath(QStringLiteral("parameter-list-de.png")));
    list->close();
    return saved ? 0 : 1;
}
