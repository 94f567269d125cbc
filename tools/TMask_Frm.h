#pragma once

#include "RetranslatingWindow.h"
#include "TriggerMask.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The trigger mask of the telegram trace: ten columns of a hexadecimal edit and a check box.
// "Starten" arms it; the first telegram that matches every checked column disarms it (the trace
// records from that telegram on), and so does closing the window by its title bar.
class TMask_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    // telegramType: the main window's choice, asked when the window is shown and at every test.
    explicit TMask_Frm(std::function<TelegramType()> telegramType, QWidget* parent = nullptr);

    bool armed() const { return armed_; }
    void disarm() { armed_ = false; }
    // The test against the edits as they stand now.
    bool matches(const PPO2& telegram) const;

    void Start_BtnClick();

    QLabel* Label1;
    std::array<QLabel*, trigger_mask::kColumnCount> captions{};
    std::array<QLineEdit*, trigger_mask::kColumnCount> edits{};
    std::array<QCheckBox*, trigger_mask::kColumnCount> boxes{};
    QPushButton* Start_Btn;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void retranslate() override;

    std::function<TelegramType()> telegramType_;
    bool armed_ = false;
};
