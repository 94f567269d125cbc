#pragma once

#include <array>
#include <vector>

class ConnectionStrip;
class MainMenu;
class QAction;
class QTabWidget;
class QWidget;

// The enable and disable rules of the main window in one place.
class ControlStates {
public:
    ControlStates(QWidget& form, ConnectionStrip& strip, QTabWidget& pages, MainMenu& menu);

    // No connection open: only the connection strip, the page control and the language button
    // work; "Kommunikation schliessen" is off.
    void applyNotConnected();
    // The drive answered and the connection is being established: the address fields are locked
    // and the connection can be closed.
    void applyEstablishing();
    // A connection is open: the whole connection strip is locked but for closing and the language
    // button; opening and the bus search are off in the menu, the interface settings on.
    void applyConnected();
    // After an upload with the connection open: page becomes the active page, every control is
    // enabled and the connection strip locked as while connected.
    void showConnectedPage(QWidget& page);
    // "AutoInit" checked: the manual connection fields are off.
    void applyAutoInit(bool checked);
    // An opening runs while the window answers: nothing can start a second one, change what it
    // reads or scan the bus meanwhile, and closing the communication cancels it.
    void applyOpening();
    // The opening ended without a connection: what applyOpening changed and the opening left as
    // it was comes back as before.
    void endOpening();
    // The opening ended with a connection: its states stand.
    void keepOpening() { beforeOpening_.clear(); }

private:
    // A control or menu item as it was before the opening, and what the opening made of it.
    struct Saved {
        QWidget* control;
        QAction* action;
        bool before;
        bool during;
    };
    // The fields of the manual way: telegram, identification and address.
    std::array<QWidget*, 5> addressFields() const;

    QWidget& form_;
    ConnectionStrip& strip_;
    QTabWidget& pages_;
    MainMenu& menu_;
    std::vector<Saved> beforeOpening_;
};
