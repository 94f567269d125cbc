#pragma once

#include <QEvent>

// A window that takes its texts again from the catalogue of the UI language whenever the language
// changes. Base is the Qt window class (QWidget, QDialog, QMainWindow).
template <class Base> class RetranslatingWindow : public Base {
public:
    using Base::Base;

protected:
    // Sets every text of the window from the catalogue.
    virtual void retranslate() = 0;

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            retranslate();
        }
        Base::changeEvent(event);
    }
};
