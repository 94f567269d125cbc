#pragma once

#include "DialogService.h"

#include <QString>

#include <optional>

// Dialogs of a benchmark: every box answers at once, so no run waits on a person. A question
// gets No unless the benchmark agrees to it beforehand.
class QuietDialogs : public DialogService {
public:
    DialogAnswer messageBox(const QString&, const QString&, MessageIcon,
                            MessageButtons buttons) override {
        if (buttons == MessageButtons::YesNo) {
            return agree ? DialogAnswer::Yes : DialogAnswer::No;
        }
        return DialogAnswer::Ok;
    }
    void showMessage(const QString&) override {}
    QString inputBox(const QString&, const QString&, const QString& text) override { return text; }
    QString passwordBox(const QString&, const QString&, const QString& text) override {
        return text;
    }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }

    bool agree = false;
};
