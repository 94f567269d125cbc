#include "EnterAsTabFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

bool EnterAsTabFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !widget ||
        widget != QApplication::focusWidget() || qobject_cast<QAbstractButton*>(widget)) {
        return false;
    }
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers() & ~Qt::KeypadModifier);
    QApplication::sendEvent(widget, &tab);
    // The window itself still sees the Enter (its key preview refreshes the document views).
    if (QWidget* window = widget->window(); window && window != widget) {
        QKeyEvent enter(QEvent::KeyPress, key->key(), key->modifiers());
        QApplication::sendEvent(window, &enter);
    }
    return true;
}
