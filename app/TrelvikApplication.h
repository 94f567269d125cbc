#pragma once

#include <QApplication>

class DialogService;

// The program's application object: an exception that escapes an event handler is shown in the
// exception display and the message loop goes on, as the user expects of a desktop program.
class TrelvikApplication : public QApplication {
    Q_OBJECT

public:
    TrelvikApplication(int& argc, char** argv);

    // Set once the dialogs exist; until then an exception ends the program as usual.
    void setExceptionDisplay(DialogService* dialogs) { dialogs_ = dialogs; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    DialogService* dialogs_ = nullptr;
};
