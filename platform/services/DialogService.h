#pragma once

#include <QString>
#include <optional>

// The modal boxes and file dialogs of the program. Windows call these instead of QMessageBox or
// QFileDialog, so that tests answer them from a script and never block on a box.

enum class MessageIcon { None, Stop, Exclamation, Warning, Information };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class DialogAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    QString caption;
    // Descriptions and patterns in turn, separated by '|': "Parameter files|*.kvd|All files|*.*".
    QString filter;
    // Remembered file name; the dialog starts on it.
    QString fileName;
    // Extension added to a name typed without one ("kvd").
    QString defaultSuffix;
};

class DialogService {
public:
    virtual ~DialogService() = default;

    virtual DialogAnswer messageBox(const QString& text, const QString& caption, MessageIcon icon,
                                    MessageButtons buttons) = 0;
    // A plain message without caption choice and with an OK button only.
    virtual void showMessage(const QString& text) = 0;
    // Returns the entered text, or defaultText when the user cancels.
    virtual QString inputBox(const QString& caption, const QString& prompt,
                             const QString& defaultText) = 0;
    // As inputBox, but the entry is masked.
    virtual QString passwordBox(const QString& caption, const QString& prompt,
                                const QString& defaultText) = 0;
    // The chosen file (which exists), or nothing when cancelled.
    virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
    // The chosen file (overwriting confirmed by the user), or nothing when cancelled.
    virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
};
