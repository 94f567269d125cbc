#include "LeaveHandler.h"

#include <QFocusEvent>
#include <QWidget>

namespace {

bool MovedByTheUser(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

LeaveHandler::LeaveHandler(QWidget& control, std::function<void()> operation)
    : QObject(&control), operation_(std::move(operation)) {
    control.installEventFilter(this);
}

void LeaveHandler::attach(QWidget& control, std::function<void()> operation) {
    new LeaveHandler(control, std::move(operation));
}

bool LeaveHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || watched != parent()) {
        return false;
    }
    // Qt passes the focus on with the Tab reason when it disables or hides the focused control,
    // so only a control that is still usable was left by the user.
    const auto* control = static_cast<const QWidget*>(watched);
    if (MovedByTheUser(static_cast<QFocusEvent*>(event)->reason()) && control->isEnabled() &&
        control->isVisibleTo(control->window())) {
        operation_();
    }
    return false;
}
