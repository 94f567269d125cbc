#pragma once

class ConnectionStrip;
class MainMenu;
class QTabWidget;
class QWidget;

// The enable and disable rules of the main window in one place.
class ControlStates {
public:
    ControlStates(QWidget& form, ConnectionStrip& strip, QTabWidget& pages, MainMenu& menu);

    // No connection open: only the connection strip, the page control and the language button
    // work; "Kommunikation schliessen" is off.
    void applyNotConnected();
    // A connection is open: the whole connection strip is locked but for closing and the language
    // button; opening and the bus search are off in the menu, the interface settings on.
    void applyConnected();
    // "AutoInit" checked: the manual connection fields are off.
    void applyAutoInit(bool checked);

private:
    QWidget& form_;
    ConnectionStrip& strip_;
    QTabWidget& pages_;
    MainMenu& menu_;
};
