#pragma once

#include "RetranslatingWindow.h"

#include <QWidget>

// A secondary window whose content comes with a later part of the program: it exists for the
// whole run with its name and caption, so the windows are created in their order from the start.
class WindowShell : public RetranslatingWindow<QWidget> {
    Q_OBJECT

public:
    // className: the window's class (its translation context); the object name is the class name
    // without its leading "T".
    WindowShell(const char* className, const char* caption, QWidget* parent = nullptr);

private:
    void retranslate() override;

    const char* className_;
    const char* caption_;
};
