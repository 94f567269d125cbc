#pragma once

#include "PPO2.h"
#include "RetranslatingWindow.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class DialogService;
class DriveLink;
class QLabel;
class QLineEdit;
class QPushButton;

// The process-data words of the outgoing telegram typed by hand in hexadecimal: the control word
// PZD1 and the set-point words PZD2 to PZD6. "Übernehmen" puts all six into the outgoing telegram
// in one step; every later exchange carries them until something else changes
// those words. With PPO2 the bus facade puts its set-points into PZD2 to PZD5 on the way. A text
// that is not a hexadecimal number is refused with a box naming its word, and no word changes.
class TPZDManu_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    static constexpr int kWordCount = 6;

    TPZDManu_Frm(DriveLink& link, DialogService& dialogs,
                 std::function<TelegramType()> telegramType, QWidget* parent = nullptr);

    // The change of any edit.
    void EnableUeber();
    void Ueber_BtnClick();

    QLabel* Telegramm_Lab;
    std::array<QLabel*, kWordCount> labels{};
    std::array<QLineEdit*, kWordCount> edits{};
    QPushButton* Ueber_Btn;
    // Written by the main window's display of the cyclic values.
    QLabel* ZSW_Lab;
    QLabel* HZSW_Lab;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
    void showTelegramType();

    DriveLink& link_;
    DialogService& dialogs_;
    std::function<TelegramType()> telegramType_;
    // The telegram type taken at the last show; none before the first.
    std::optional<TelegramType> shownTelegram_;
};
