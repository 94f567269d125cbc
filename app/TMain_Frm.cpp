#include "TMain_Frm.h"

#include <QStatusBar>

TMain_Frm::TMain_Frm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Main_Frm"));
    setWindowTitle(QStringLiteral("Trelvik"));
    resize(800, 600);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
}
