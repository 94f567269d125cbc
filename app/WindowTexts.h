#pragma once

#include <QString>

#include <memory>

class QTranslator;

// The window texts of the chosen catalogue: a translator for "<exe folder>/locale/<locale>/
// default.qm", and beside it Qt's own translations of that language, so that the buttons and
// texts of the standard boxes (Yes, No, OK, Cancel ...) speak the language too. Selecting a
// locale replaces the previous translators; Qt then sends every window a language-change event,
// on which it re-translates itself.
class WindowTexts {
public:
    WindowTexts();
    ~WindowTexts();
    WindowTexts(const WindowTexts&) = delete;
    WindowTexts& operator=(const WindowTexts&) = delete;

    // "de_CH" or "en_US"; false when the catalogue could not be loaded (the design texts stay).
    bool select(const QString& locale);
    QString locale() const { return locale_; }

private:
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<QTranslator> qtTexts_;
    QString locale_;
};
