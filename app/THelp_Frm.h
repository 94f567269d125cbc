#pragma once

#include "RetranslatingWindow.h"
#include <QString>

#include <QWidget>

#include <cstdint>

class DialogService;
class QTextBrowser;

// The program's help viewer: shows the help page of the UI language from the "help" folder beside
// the executable, with its table of contents and links inside the page.
class THelp_Frm : public RetranslatingWindow<QWidget> {
    Q_OBJECT

public:
    // helpFolder: where the pages lie; the program's is the "help" folder beside the executable.
    THelp_Frm(DialogService& dialogs, QString helpFolder, QWidget* parent = nullptr);

    static QString DefaultHelpFolder();
    // "<help folder>/TrelvikHelp_de.html" for every language but 0 (English), else the English
    // page.
    QString HelpFile(std::uint8_t language) const;

    // Shows the window with the page of the language. A missing page is reported with its path in
    // the language's words, and the window stays as it was.
    bool ShowHelp(std::uint8_t language);

    QTextBrowser* Help_Brw;

private:
    void retranslate() override;

    DialogService& dialogs_;
    QString helpFolder_;
};
