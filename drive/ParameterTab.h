#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The "Parameter" tab: the drive's setup parameters, the operating mode and the display of
// parameter-channel error answers.
class ParameterTab : public QWidget {
    Q_OBJECT

public:
    explicit ParameterTab(QWidget* parent = nullptr);

    void retranslate();

    // Reads all setup parameters from the drive into the tab. 0 done, 999 the user cancelled a
    // time-out box, other values a failed read.
    int ReadSetupParameters();
    // Refreshes the speed proposals beside the reference and maximum speed.
    void UpdateSpeedProposals();

    QGroupBox* Parameter_GrB;
    QComboBox* Achsart_CB;
    QLabel* Label8;
    QLineEdit* Weg_p_Um_ED;
    QLabel* Label9;
    QLineEdit* Getriebeunters_ED;
    QLabel* Label11;
    QComboBox* Einheit_CB;
    QComboBox* Gesch_CB;
    QLineEdit* anfangEnd_ED;
    QLineEdit* EndeEnd_ED;
    QLineEdit* Edit7;
    QLabel* Einheit1_Lab;
    QLineEdit* Edit8;
    QLabel* Einheit2_Lab;
    QLineEdit* Edit9;
    QComboBox* Telegramm_CB;
    QLineEdit* Sollpos2_ED;
    QLabel* Sollpospar_ED;
    QLineEdit* Lageist_ED;
    QLabel* Lageist_Lab;
    QLineEdit* Edit14;
    QLabel* SollGesch2_Lab;
    QRadioButton* Drehzahlgeregelt_RBtn;
    QRadioButton* extSollwert_RBtn;
    QRadioButton* Pos_RBtn;
    QGroupBox* ParameterFaultGroup;
    QLabel* Label47;
    QLabel* Label59;
    QLabel* Label3;
    QLabel* Label43;
    QLabel* Label57;
    QPushButton* Button2;

private:
    QList<QLabel*> captions_;
    QGroupBox* modeGroup_;
};
