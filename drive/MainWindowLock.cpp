#include "MainWindowLock.h"

#include "ParameterTab.h"

#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

void LockMainWindowUntilRead(ParameterTab& tab) {
    QWidget& form = *tab.window();
    form.setCursor(Qt::ForbiddenCursor);
    for (QWidget* control : form.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (control->window() != &form || name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
            qobject_cast<QMenuBar*>(control) || qobject_cast<QMenu*>(control) ||
            qobject_cast<QStatusBar*>(control)) {
            continue;
        }
        control->setEnabled(false);
        control->setCursor(Qt::ForbiddenCursor);
    }
    for (QWidget* way = &tab; way && way != &form; way = way->parentWidget()) {
        way->setEnabled(true);
        if (auto* pages = qobject_cast<QTabWidget*>(way)) {
            pages->setCurrentWidget(&tab);
        }
    }
    tab.Parameter_GrB->setEnabled(true);
    for (QPushButton* button : {tab.Read_Btn, tab.ShowParameterlist_Btn}) {
        button->setEnabled(true);
        button->setCursor(Qt::ArrowCursor);
    }
    QFont bold = tab.Read_Btn->font();
    bold.setBold(true);
    tab.Read_Btn->setFont(bold);
}
