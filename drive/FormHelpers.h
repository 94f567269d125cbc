#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

// Helpers shared by the program's windows (the drive layer is the lowest one with widgets).

// A control of a form, created with its object name (the name tests and handlers find it by).
template <typename Control, typename... Arguments>
Control* NamedControl(QWidget* parent, const char* name, Arguments&&... arguments) {
    auto* control = new Control(std::forward<Arguments>(arguments)..., parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A window text of the main window and its tabs, designed in German and translated through the
// catalogues under the main window's context.
inline QString MainText(const char* german) {
    return QCoreApplication::translate("TMain_Frm", german);
}

// Shows a text in a drop-down list: selects the item that holds it, adding it when none does.
inline void ShowComboText(QComboBox& combo, const QString& text) {
    int index = combo.findText(text);
    if (index < 0) {
        combo.addItem(text);
        index = combo.count() - 1;
    }
    combo.setCurrentIndex(index);
}

// The integer in an edit's text, as the program's edits hold them (decimal, blanks around allowed).
inline bool ReadInteger(const QString& text, int& value) {
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok, 10);
    if (ok) {
        value = parsed;
    }
    return ok;
}
