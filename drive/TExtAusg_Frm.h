#pragma once

#include "RetranslatingWindow.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class DriveLink;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Ext. Ausgänge": which status-word bits drive each of the four digital outputs (parameter 32,
// index 1-4). For status-word bit b, mask bit b makes the output follow the bit ("an"), mask bit
// 16 + b follow it inverted ("inv"), neither leaves it unused ("aus"). The masks are the
// program's own, the ones the setup upload reads and the download writes. OK and Apply write only
// the masks the window read from the drive or the user changed: a mask whose read failed holds a
// value the drive may no longer have, and writing it would change an output behind the user's back.
// The reads and writes run off the window's thread with the window's controls off.
class TExtAusg_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    static constexpr int kOutputs = 4;
    static constexpr int kBits = 16;
    enum class Use { Inverted, On, Off };

    TExtAusg_Frm(DriveLink& link, std::array<std::int32_t, kOutputs>& masks,
                 QWidget* parent = nullptr);

    // The mask with bit b set to the use; the other bits stay.
    static std::int32_t WithUse(std::int32_t mask, int bit, Use use);

    void OK_BtnClick();
    void Apply_BtnClick();
    void reject() override;

    // RadioButton1 ... RadioButton48: button 3b + 1 "inv", 3b + 2 "an", 3b + 3 "aus" of bit b.
    QRadioButton* radioButton(int number) const { return radioButtons_[number - 1]; }

    QGroupBox* ExtAusg_GrB;
    QLabel* Ausgang_Lab;
    QComboBox* Ausg_CB;
    std::array<QLabel*, kOutputs> Ausg_Lab{};
    QPushButton* OK_Btn;
    QPushButton* Cancel_Btn;
    QPushButton* Apply_Btn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
    // Reads the four masks from the drive and shows output 1.
    void readMasks();
    // Checks the buttons of every row after the mask of the selected output.
    void showMask();
    void refreshLabels();
    void buttonClicked(int bit, Use use);
    void writeMasks();
    void setControlsEnabled(bool enabled);
    // Runs the exchange off the window's thread while the window keeps answering; its controls
    // are off meanwhile.
    void onBus(const std::function<void()>& exchange);

    DriveLink& link_;
    std::array<std::int32_t, kOutputs>& masks_;
    // The masks as the drive holds them, for Cancel.
    std::array<std::int32_t, kOutputs> copy_{};
    // The masks read at opening or changed since; only these are written.
    std::array<bool, kOutputs> known_{};
    std::array<QRadioButton*, 3 * kBits> radioButtons_{};
    std::array<QLabel*, 3> headings_{};
    bool onBus_ = false;
};
