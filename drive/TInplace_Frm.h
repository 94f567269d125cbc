#pragma once

#include "RetranslatingWindow.h"

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The mode editor of a traversing block ("Edit Mode"): three groups that set the controller, the
// time and the task bits of the block's mode word, and the word in hexadecimal.
class TInplace_Frm : public RetranslatingWindow<QDialog> {
    Q_OBJECT

public:
    explicit TInplace_Frm(QWidget* parent = nullptr);

    // The grid cell being edited and its mode; sets the groups from the mode.
    void setCell(int row, int column, std::int32_t mode);
    int row() const { return row_; }
    int column() const { return column_; }
    std::int32_t mode() const { return mode_; }

    QGroupBox* Regler_GrB;
    QRadioButton* Geschwindigkeit_RBtn;
    QRadioButton* AbsolutePosition_RBtn;
    QRadioButton* RelativePosition_RBtn;
    QGroupBox* Zeit_GrB;
    QRadioButton* ZeitNachAuftrag_RBtn;
    QRadioButton* ZeitGesamt_RBtn;
    QGroupBox* Fahrdaten_GrB;
    QRadioButton* Fortfahren_RBtn;
    QRadioButton* Stoppen_RBtn;
    QLabel* Mode_Lab;
    QPushButton* OK_Btn;
    QPushButton* Abbrechen_Btn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retranslate() override;
    void showMode();

    int row_ = 0;
    int column_ = 0;
    std::int32_t mode_ = 0;
};
