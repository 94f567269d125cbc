// Writes pictures of the connected main window, on its Position, Parameter and Motorparameter tabs,
// of the external input and output windows, in German and in English, and of the Fahrdatensätze
// tab with a block program written to the drive, into the folder given on the command line. Run it
// under a (virtual) display; it is
// a tool, not a test.
#include "BlockTableTab.h"
#include "ConnectionStrip.h"
#include "GuiTestSupport.h"
#include "MotorParameterTab.h"
#include "ParameterTab.h"
#include "TExtAusg_Frm.h"
#include "TExtEing_Frm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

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
    main->PageControl1->setCurrentWidget(main->TabSheet1);
    const auto settle = [] {
        // The monitoring pass refreshes the actual values in the window's language meanwhile.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1500) {
            QApplication::processEvents();
        }
    };
    const auto shoot = [&](QWidget& window, const char* file) {
        settle();
        return window.grab().save(folder.filePath(QString::fromLatin1(file)));
    };
    // A secondary window as its button opens it, without running its modal loop.
    const auto shootWindow = [&](const char* name, const char* file) {
        QWidget* window = program.program->window(QString::fromLatin1(name));
        window->show();
        const bool saved = shoot(*window, file);
        window->hide();
        return saved;
    };
    bool saved = shoot(*main, "main-window-de.png");
    main->PageControl1->setCurrentWidget(main->TabSheet2);
    saved = shoot(*main, "parameter-tab-de.png") && saved;
    // Blocks 5 to 7: two absolute moves that go on to the next block, then one that stops, with
    // the ramps and current of block 4.
    BlockTableTab& blocks = *main->TabSheet3;
    main->PageControl1->setCurrentWidget(&blocks);
    blocks.readrefTab_Btn->click();
    const int blockProgram[][3] = {{6, 2000, 0x01}, {7, 4000, 0x01}, {8, 1000, 0x21}};
    for (const auto& [row, position, mode] : blockProgram) {
        blocks.cells().setCell(1, row, QString::number(position));
        blocks.cells().setCell(2, row, QStringLiteral("800"));
        blocks.cells().setCell(3, row, QString::number(mode));
        for (int column = 4; column < 8; ++column) {
            blocks.cells().setCell(column, row, blocks.cells().cell(column, 5));
        }
    }
    blocks.writerefTab_Btn->click();
    blocks.Reftab_SG->setCurrentCell(8, 3);
    saved = shoot(*main, "block-table-de.png") && saved;
    // The service password puts the motor tab among the pages.
    program.dialogs.textAnswers.push_back(QStringLiteral("ZELK"));
    main->TabSheet2->Pass_Btn->click();
    main->PageControl1->setCurrentWidget(main->TabSheet5);
    main->TabSheet5->GetMotVal_Btn->click();
    saved = shoot(*main, "motor-tab-de.png") && saved;
    saved = shootWindow("ExtEing_Frm", "external-inputs-de.png") && saved;
    saved = shootWindow("ExtAusg_Frm", "external-outputs-de.png") && saved;
    main->strip->Lan_Btn->click();
    saved = shoot(*main, "motor-tab-en.png") && saved;
    saved = shootWindow("ExtEing_Frm", "external-inputs-en.png") && saved;
    saved = shootWindow("ExtAusg_Frm", "external-outputs-en.png") && saved;
    main->PageControl1->setCurrentWidget(main->TabSheet2);
    saved = shoot(*main, "parameter-tab-en.png") && saved;
    main->PageControl1->setCurrentWidget(main->TabSheet1);
    saved = shoot(*main, "main-window-en.png") && saved;
    return saved ? 0 : 1;
}
