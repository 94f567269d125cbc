#pragma once

#include <QWidget>

class PositionBar;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The "Position" tab: control word command, set-points, block selection, the position bar, jog
// and acknowledge buttons, controller gains, and the labels the cyclic exchange fills.
class PositionTab : public QWidget {
    Q_OBJECT

public:
    // Heights of the set-point and actual-value groups, tops of their lowest label rows, and the
    // distance from that height to the controller groups, for the two telegram types.
    static constexpr int kPpo2GroupHeight = 137;
    static constexpr int kPpo1GroupHeight = 113;
    static constexpr int kPpo2LabelBase = 72;
    static constexpr int kPpo1LabelBase = 40;
    static constexpr int kGainGroupOffset = 263;
    static constexpr int kGainGroupHeight = 84;
    static constexpr int kPanelWidth = 822;
    static constexpr int kPanelHeight = kPpo2GroupHeight + kGainGroupOffset + kGainGroupHeight + 8;

    explicit PositionTab(QWidget* parent = nullptr);

    void retranslate();
    // PPO2 shows the current-limit and the speed and current displays; PPO1 hides them, and the
    // groups shrink and the rows below move up.
    void applyTelegramLayout(bool ppo2);
    // Shows beside the speed set-point, in place of its unit, that the drive refused the value;
    // an empty text shows the unit again.
    void showSpeedRefusal(const QString& text, const QString& reason);
    // In the external set-point mode the current limit takes the place of the block selection.
    void showExternalSetPointFields(bool on);

    QWidget* Positions_Pnl;
    QComboBox* STW_CB;
    QPushButton* ShowPZD_Btn;
    QGroupBox* GroupBox9;  // "Soll Werte"
    QGroupBox* GroupBox10; // "Ist Werte"
    QGroupBox* PositionGroup;
    QLineEdit* Sollpos_ED;
    QLineEdit* Sollpos3_ED;
    QLabel* Sollpos3_Lab;
    QLineEdit* Sollgesch_ED;
    QLabel* SollGesch_Lab;
    QLabel* SpeedRefused_Lab;
    QLabel* Label45;
    QLineEdit* maxSollstrom_ED;
    QLabel* Label55;
    QLabel* Label22;
    QComboBox* BlockAus_CB;
    QLineEdit* anfang_ED;
    QLineEdit* ziel_ED;
    PositionBar* Bar;
    QGroupBox* JogGroup;
    QPushButton* TipPlus_Btn;
    QPushButton* TipMinus_Btn;
    QGroupBox* FaultGroup;
    QPushButton* Quittieren_Btn;
    QGroupBox* GroupBox12; // "Positionsregler"
    QGroupBox* GroupBox5;  // "Geschwindigkeitsregler"
    QLineEdit* P_pos_ED;
    QSlider* P_pos_TB;
    QLineEdit* I_pos_ED;
    QSlider* I_pos_TB;
    QLineEdit* P_gesch_ED;
    QSlider* P_gesch_TB;
    QLineEdit* I_gesch_ED;
    QSlider* I_gesch_TB;

    QLabel* FehlerTitel_Lab;
    QLabel* ErrNum_Lab;
    QLabel* ErrDisc_Lab;
    QLabel* WarnBin_Lab;
    QLabel* BitZahl_Lab;
    QLabel* show_STW;
    QLabel* Label37;
    QLabel* ZSWDesc_Lab;
    QLabel* Zielreached_Lab;
    QLabel* Istpos_Lab;
    QLabel* Mompos_Lab;
    QLabel* Istgesch_Lab;
    QLabel* Iststrom_Lab;
    QLabel* AktualBlock_Lab;
    QLabel* HZSW_Lab;
    QLabel* Temperatur_Lab;

private:
    QLabel* scaleStartCaption_;
    QLabel* scaleEndCaption_;
    QLabel* targetCaption_;
    QLabel* target3Caption_;
    QLabel* speedCaption_;
    QLabel* gainCaptions_[4];
};
