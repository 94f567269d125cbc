#include "WindowShell.h"

#include <QCoreApplication>

WindowShell::WindowShell(const char* className, const char* caption, QWidget* parent)
    : RetranslatingWindow<QWidget>(parent, Qt::Window), className_(className), caption_(caption) {
    setObjectName(QString::fromLatin1(className).mid(1));
    retranslate();
    resize(480, 320);
}

void WindowShell::retranslate() {
    setWindowTitle(QCoreApplication::translate(className_, caption_));
}
