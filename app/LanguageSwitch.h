#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class ConnectionStrip;
class ControlValueStore;
class DialogService;
class MainMenu;
class ParameterTab;
class PositionTab;
class QWidget;
class WindowTexts;

// The main window's switch between German and English: the flag button, the language menu, the
// catalogue of window texts and the captions the program composes itself. Edit contents, list
// selections and an open connection survive the switch.
class LanguageSwitch : public QObject {
    Q_OBJECT

public:
    // What the switch has the main window do.
    struct WindowSteps {
        // Sets every text of the window from the catalogue.
        std::function<void()> retranslate;
        // The master telegram choice takes effect again (the Position tab's layout).
        std::function<void()> applyMasterTelegram;
        // The window shows the drive view document again.
        std::function<void()> refreshFromDocument;
    };

    LanguageSwitch(QWidget& form, ConnectionStrip& strip, MainMenu& menu, PositionTab& position,
                   ParameterTab& parameters, ControlValueStore& values, DialogService& dialogs,
                   WindowTexts& texts, WindowSteps steps);

    // The stored language at start-up, with the edit contents kept; throws when its flag glyph
    // is missing.
    void applyStoredLanguage();
    // Switches between German and English. A stored language other than 0 and 1 switches
    // nothing.
    void Lan_BtnClick();
    // The menu items act only when the other language is the checked one.
    void English1Click();
    void Deutsch1Click();

private:
    // Flag glyph, menu check, UI language and catalogue of language 0 or 1, then the window's
    // texts; throws when the glyph is missing, before anything changed.
    void applyLanguage(std::uint8_t language);
    // Checks the language menu item of the UI language (neither for other values).
    void showLanguageItems();
    void setGearCaptions();
    void setActualValueCaptions();

    QWidget& form_;
    ConnectionStrip& strip_;
    MainMenu& menu_;
    PositionTab& position_;
    ParameterTab& parameters_;
    ControlValueStore& values_;
    DialogService& dialogs_;
    WindowTexts& texts_;
    WindowSteps steps_;
};
