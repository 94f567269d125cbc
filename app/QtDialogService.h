#pragma once

#include "DialogService.h"

class QWidget;

// The program's modal boxes and file dialogs with Qt Widgets. Boxes are parented to the given
// window, or to the active window when there is none.
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget* parent = nullptr);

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
    QWidget* parentWindow() const;
    QString askText(const QString& caption, const QString& prompt, const QString& defaultText,
                    bool masked);
    std::optional<QString> askFile(const FileDialogRequest& request, bool save);

    QWidget* parent_;
};
