#include "ConsoleDialogService.h"

#include <ostream>

namespace {

// One line per message: the box's line breaks become blanks.
std::string OneLine(const QString& text) {
    return text.simplified().toStdString();
}

} // namespace

DialogAnswer ConsoleDialogService::messageBox(const QString& text, const QString& caption,
                                              MessageIcon, MessageButtons buttons) {
    err_ << "trelvik-cli: " << OneLine(caption) << ": " << OneLine(text) << '\n';
    switch (buttons) {
    case MessageButtons::Ok:
        return DialogAnswer::Ok;
    case MessageButtons::OkCancel:
        return DialogAnswer::Cancel;
    case MessageButtons::YesNo:
        return DialogAnswer::No;
    }
    return DialogAnswer::Cancel;
}

void ConsoleDialogService::showMessage(const QString& text) {
    err_ << "trelvik-cli: " << OneLine(text) << '\n';
}

QString ConsoleDialogService::inputBox(const QString&, const QString&, const QString& defaultText) {
    return defaultText;
}

QString ConsoleDialogService::passwordBox(const QString&, const QString&,
                                          const QString& defaultText) {
    return defaultText;
}

std::optional<QString> ConsoleDialogService::openFile(const FileDialogRequest&) {
    return std::nullopt;
}

std::optional<QString> ConsoleDialogService::saveFile(const FileDialogRequest&) {
    return std::nullopt;
}
