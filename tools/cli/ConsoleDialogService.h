#pragma once

#include "DialogService.h"

#include <iosfwd>

// The dialogs of the bus layer at the command line: nobody is there to answer, so nothing ever
// waits. Messages go to the error stream; a box with a choice is answered with Cancel or No (a
// time-out box so ends its read), an input box with its default, a file dialog as cancelled.
class ConsoleDialogService : public DialogService {
public:
    explicit ConsoleDialogService(std::ostream& err) : err_(err) {}

    DialogAnswer messageBox(const QString& text, const QString& caption, MessageIcon icon,
                            MessageButtons buttons) override;
    void showMessage(const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultText) override;
    QString passwordBox(const QString& caption, const QString& prompt,
                        const QString& defaultText) override;
    std::optional<QString> openFile(const FileDialogRequest& request) override;
    std::optional<QString> saveFile(const FileDialogRequest& request) override;

private:
    std::ostream& err_;
};
