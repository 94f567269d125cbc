/*
 * Walks every descendant widget of a window and switches the window's own named controls on or off
 * together with the cursor, leaving framework internals, menus, the status bar and owned dialogs
 * untouched.
 */
#include "SetFormControlsEnabled.h"

#include "UiEvents.h"

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

void SetFormControlsEnabled(QWidget& form, bool enabled, Qt::CursorShape cursor) {
    form.setCursor(cursor);
    // findChildren is recursive, so controls nested in group boxes are reached too.
    const QList<QWidget*> controls = form.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const QString name = control->objectName();
        // Windows the form owns (its dialogs) and their controls are not the form's controls.
        if (control->window() != &form || name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            qobject_cast<QMenuBar*>(control) || qobject_cast<QMenu*>(control) ||
            qobject_cast<QStatusBar*>(control)) {
            continue;
        }
        control->setEnabled(enabled);
        control->setCursor(cursor);
        ProcessPendingEvents();
    }
}
