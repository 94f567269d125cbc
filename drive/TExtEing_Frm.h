#pragma once

#include "RetranslatingWindow.h"

#include <QDialog>

#include <array>
#include <cstdint>

class DriveLink;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// "Ext. Eingänge": the functions of the drive's four digital inputs (parameter 31, index 1-4).
// Each input byte holds the function number in bits 0-6 and "inverted" in bit 7; the bytes are
// the program's own, the ones the setup upload reads and the download writes. OK and Apply write
// them off the window's thread.
class TExtEing_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    static constexpr int kInputs = 4;
    static constexpr std::uint8_t kInverted = 0x80;

    TExtEing_Frm(DriveLink& link, std::array<std::uint8_t, kInputs>& inputs,
                 QWidget* parent = nullptr);

    // The function list of every input in the UI language, in the order of the function numbers.
    static QStringList FunctionItems();

    void OK_BtnClick();
    void Apply_BtnClick();
    void reject() override;

    QGroupBox* ExtEing_GrB;
    std::array<QLabel*, kInputs> Eingang_Lab{};
    std::array<QComboBox*, kInputs> ExtEing_CB{};
    std::array<QCheckBox*, kInputs> inv_CB{};
    QLabel* inv_Lab;
    QPushButton* OK_Btn;
    QPushButton* Cancel_Btn;
    QPushButton* Apply_Btn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
    // Shows the stored bytes.
    void showInputs();
    // Stores the bytes the controls show and writes them to the drive, input 1 to 4.
    void writeInputs();

    DriveLink& link_;
    std::array<std::uint8_t, kInputs>& inputs_;
    bool writing_ = false;
};
