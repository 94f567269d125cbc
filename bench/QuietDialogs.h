#pragma once

#include "DialogService.h"

#include <QString>

#include <optional>

// Dialogs of a benchmark: every box answers OK at once, so no run waits on a person.
class QuietDialogs : public DialogService {
public:
    DialogAnswer messageBox(const QString&, const QString&, MessageIcon, MessageButtons) override {
        return DialogAnswer::Ok;
    }
    void showMessage(const QString&) override {}
    QString inputBox(const QString&, const QString&, const QString& text) override { return text; }
    QString passwordBox(const QString&, const QString&, const QString& text) override {
        return text;
    }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
};
