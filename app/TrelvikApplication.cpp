/*
 * Delivers every event through QApplication::notify; once an exception display is set, a
 * std::exception from delivery is shown as a stop message and the event counts as unhandled.
 */
#include "TrelvikApplication.h"

#include "DialogService.h"

#include <exception>

TrelvikApplication::TrelvikApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TrelvikApplication::notify(QObject* receiver, QEvent* event) {
    if (!dialogs_) {
        return QApplication::notify(receiver, event);
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        dialogs_->messageBox(QString::fromStdString(error.what()), applicationName(),
                             MessageIcon::Stop, MessageButtons::Ok);
    }
    return false;
}
