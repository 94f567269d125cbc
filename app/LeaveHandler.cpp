#include "LeaveHandler.h"

#include <QFocusEvent>
#include <QWidget>

LeaveHandler::LeaveHandler(QWidget& control, std::function<void()> operation)
    : QObject(&control), operation_(std::move(operation)) {
    control.installEventFilter(this);
}

void LeaveHandler::attach(QWidget& control, std::function<void()> operation) {
    new LeaveHandler(control, std::move(operation));
}

bool LeaveHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == parent()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            operation_();
        }
    }
    return false;
}
