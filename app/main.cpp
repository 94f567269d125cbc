#include "TMain_Frm.h"
#include "VersionBlock.h"

#include <QApplication>

TRELVIK_VERSION_BLOCK("Feldrun Electric AG", "Commissioning and test tool for PROFIBUS-DP positioning drives",
                      TRELVIK_VERSION, "trelvik", "Copyright (C) 2026 Feldrun Electric AG", "",
                      "trelvik", "Trelvik", TRELVIK_VERSION,
                      "Runs against the built-in virtual drive when no PROFIBUS card is present");

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TMain_Frm mainWindow;
    mainWindow.show();
    return application.exec();
}
