// Writes pictures of the connected main window, on its Position and its Parameter tab, in German
// and in English, and of the Fahrdatensätze tab with a block program written to the drive, into
// the folder given on the command line. Run it under a (virtual) display; it is
// a tool, not a test.
#include "BlockTableTab.h"
#include "ConnectionStrip.h"
#include "GuiTestSupport.h"
#include "ParameterTab.h"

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
    const auto shoot = [&](const char* file) {
        // The monitoring pass refreshes the actual values in the window's language meanwhile.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 1500) {
            QApplication::processEvents();
        }
        return main->grab().save(folder.filePath(QString::fromLatin1(file)));
    };
    bool saved = shoot("main-window-de.png");
    main->PageControl1->setCurrentWidget(main->TabSheet2);
    saved = shoot("parameter-tab-de.png") && saved;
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
    saved = shoot("block-table-de.png") && saved;
    main->strip->Lan_Btn->click();
    saved = shoot("parameter-tab-en.png") && saved;
    main->PageControl1->setCurrentWidget(main->TabSheet1);
    saved = shoot("main-window-en.png") && saved;
    return saved ? 0 : 1;
}
