#pragma once

#include <QMainWindow>

// The program's main window. It composes the connection strip, the tabs and the status bar and
// owns the bus objects while a connection is open.
class TMain_Frm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMain_Frm(QWidget* parent = nullptr);
};
