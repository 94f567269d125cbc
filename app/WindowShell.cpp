#include "WindowShell.h"

#include <QCoreApplication>
#include <QEvent>

WindowShell::WindowShell(const char* className, const char* caption, QWidget* parent)
    : QWidget(parent, Qt::Window), className_(className), caption_(caption) {
    setObjectName(QString::fromLatin1(className).mid(1));
    setWindowTitle(QCoreApplication::translate(className, caption));
    resize(480, 320);
}

void WindowShell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate(className_, caption_));
    }
    QWidget::changeEvent(event);
}
