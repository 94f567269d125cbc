#include "PositionTab.h"

#include "FormHelpers.h"
#include "PositionBar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QSlider* GainBar(QWidget* parent, const char* name) {
    auto* bar = NamedControl<QSlider>(parent, name, Qt::Horizontal);
    bar->setRange(0, 32767);
    return bar;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text) {
    auto* edit = NamedControl<QLineEdit>(parent, name, QString::fromUtf8(text));
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

PositionTab::PositionTab(QWidget* parent) : QWidget(parent) {
    Positions_Pnl = NamedControl<QWidget>(this, "Positions_Pnl");
    QWidget* panel = Positions_Pnl;

    STW_CB = NamedControl<QComboBox>(panel, "STW_CB");
    STW_CB->addItems({QStringLiteral("Referenzieren"), QStringLiteral("START"),
                      QStringLiteral("STOP"), QStringLiteral("AUS 1"), QStringLiteral("AUS 2"),
                      QStringLiteral("AUS 3"), QStringLiteral("Zwischenhalt")});
    STW_CB->setCurrentIndex(-1);
    ShowPZD_Btn = NamedControl<QPushButton>(panel, "ShowPZD_Btn");

    PositionGroup = NamedControl<QGroupBox>(panel, "GroupBox1");
    Sollpos_ED = Edit(PositionGroup, "Sollpos_ED", "0");
    targetCaption_ = new QLabel(PositionGroup);
    auto* positionLayout = new QHBoxLayout(PositionGroup);
    positionLayout->addWidget(targetCaption_);
    positionLayout->addWidget(Sollpos_ED);

    GroupBox9 = NamedControl<QGroupBox>(panel, "GroupBox9");
    target3Caption_ = new QLabel(GroupBox9);
    Sollpos3_ED = Edit(GroupBox9, "Sollpos3_ED", "0");
    Sollpos3_Lab = NamedControl<QLabel>(GroupBox9, "Sollpos3_Lab");
    speedCaption_ = new QLabel(GroupBox9);
    Sollgesch_ED = Edit(GroupBox9, "Sollgesch_ED", "0");
    SollGesch_Lab = NamedControl<QLabel>(GroupBox9, "SollGesch_Lab");
    Label45 = NamedControl<QLabel>(GroupBox9, "Label45");
    maxSollstrom_ED = Edit(GroupBox9, "maxSollstrom_ED", "0");
    Label55 = NamedControl<QLabel>(GroupBox9, "Label55", QStringLiteral("mA"));
    Label22 = NamedControl<QLabel>(GroupBox9, "Label22");
    BlockAus_CB = NamedControl<QComboBox>(GroupBox9, "BlockAus_CB");
    BlockAus_CB->addItem(QStringLiteral("--"));
    for (int block = 1; block <= 19; ++block) {
        BlockAus_CB->addItem(QString::number(block));
    }
    auto* setPoints = new QGridLayout(GroupBox9);
    setPoints->addWidget(target3Caption_, 0, 0);
    setPoints->addWidget(Sollpos3_ED, 0, 1);
    setPoints->addWidget(Sollpos3_Lab, 0, 2);
    setPoints->addWidget(speedCaption_, 1, 0);
    setPoints->addWidget(Sollgesch_ED, 1, 1);
    setPoints->addWidget(SollGesch_Lab, 1, 2);
    setPoints->addWidget(Label45, 2, 0);
    setPoints->addWidget(maxSollstrom_ED, 2, 1);
    setPoints->addWidget(Label55, 2, 2);
    setPoints->addWidget(Label22, 3, 0);
    setPoints->addWidget(BlockAus_CB, 3, 1);

    GroupBox10 = NamedControl<QGroupBox>(panel, "GroupBox10");
    Istpos_Lab = NamedControl<QLabel>(GroupBox10, "Istpos_Lab");
    Istgesch_Lab = NamedControl<QLabel>(GroupBox10, "Istgesch_Lab");
    Iststrom_Lab = NamedControl<QLabel>(GroupBox10, "Iststrom_Lab");
    AktualBlock_Lab = NamedControl<QLabel>(GroupBox10, "AktualBlock_Lab");
    HZSW_Lab = NamedControl<QLabel>(GroupBox10, "HZSW_Lab");
    Temperatur_Lab = NamedControl<QLabel>(GroupBox10, "Temperatur_Lab");
    auto* actualValues = new QVBoxLayout(GroupBox10);
    for (QLabel* label :
         {Istpos_Lab, Istgesch_Lab, Iststrom_Lab, AktualBlock_Lab, HZSW_Lab, Temperatur_Lab}) {
        actualValues->addWidget(label);
    }

    anfang_ED = Edit(panel, "anfang_ED", "0");
    ziel_ED = Edit(panel, "ziel_ED", "0");
    scaleStartCaption_ = new QLabel(panel);
    scaleEndCaption_ = new QLabel(panel);
    Bar = new PositionBar(panel);
    Mompos_Lab = NamedControl<QLabel>(panel, "Mompos_Lab");
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(scaleStartCaption_);
    barRow->addWidget(anfang_ED);
    barRow->addWidget(Bar, 1);
    barRow->addWidget(scaleEndCaption_);
    barRow->addWidget(ziel_ED);

    JogGroup = NamedControl<QGroupBox>(panel, "GroupBox3");
    TipPlus_Btn = NamedControl<QPushButton>(JogGroup, "TipPlus_Btn", QStringLiteral("-"));
    TipMinus_Btn = NamedControl<QPushButton>(JogGroup, "TipMinus_Btn", QStringLiteral("+"));
    auto* jog = new QHBoxLayout(JogGroup);
    jog->addWidget(TipPlus_Btn);
    jog->addWidget(TipMinus_Btn);

    FaultGroup = NamedControl<QGroupBox>(panel, "GroupBox4");
    FehlerTitel_Lab = NamedControl<QLabel>(FaultGroup, "FehlerTitel_Lab");
    ErrNum_Lab = NamedControl<QLabel>(FaultGroup, "ErrNum_Lab", QStringLiteral("-"));
    ErrDisc_Lab = NamedControl<QLabel>(FaultGroup, "ErrDisc_Lab", QStringLiteral("-"));
    WarnBin_Lab = NamedControl<QLabel>(FaultGroup, "WarnBin_Lab");
    BitZahl_Lab = NamedControl<QLabel>(FaultGroup, "BitZahl_Lab");
    Quittieren_Btn = NamedControl<QPushButton>(FaultGroup, "Quittieren_Btn");
    auto* fault = new QVBoxLayout(FaultGroup);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             FehlerTitel_Lab, ErrNum_Lab, ErrDisc_Lab, WarnBin_Lab, BitZahl_Lab, Quittieren_Btn}) {
        fault->addWidget(widget);
    }

    show_STW = NamedControl<QLabel>(panel, "show_STW");
    Label37 = NamedControl<QLabel>(panel, "Label37");
    ZSWDesc_Lab = NamedControl<QLabel>(panel, "ZSWDesc_Lab");
    Zielreached_Lab = NamedControl<QLabel>(panel, "Zielreached_Lab");

    GroupBox12 = NamedControl<QGroupBox>(panel, "GroupBox12");
    GroupBox5 = NamedControl<QGroupBox>(panel, "GroupBox5");
    P_pos_ED = Edit(GroupBox12, "P_pos_ED", "0");
    P_pos_TB = GainBar(GroupBox12, "P_pos_TB");
    I_pos_ED = Edit(GroupBox12, "I_pos_ED", "0");
    I_pos_TB = GainBar(GroupBox12, "I_pos_TB");
    P_gesch_ED = Edit(GroupBox5, "P_gesch_ED", "0");
    P_gesch_TB = GainBar(GroupBox5, "P_gesch_TB");
    I_gesch_ED = Edit(GroupBox5, "I_gesch_ED", "0");
    I_gesch_TB = GainBar(GroupBox5, "I_gesch_TB");
    QGroupBox* gainGroups[] = {GroupBox12, GroupBox12, GroupBox5, GroupBox5};
    QLineEdit* gainEdits[] = {P_pos_ED, I_pos_ED, P_gesch_ED, I_gesch_ED};
    QSlider* gainBars[] = {P_pos_TB, I_pos_TB, P_gesch_TB, I_gesch_TB};
    auto* positionGains = new QGridLayout(GroupBox12);
    auto* speedGains = new QGridLayout(GroupBox5);
    for (int i = 0; i < 4; ++i) {
        gainCaptions_[i] = new QLabel(gainGroups[i]);
        QGridLayout* grid = i < 2 ? positionGains : speedGains;
        const int row = i % 2;
        grid->addWidget(gainCaptions_[i], row, 0);
        grid->addWidget(gainEdits[i], row, 1);
        grid->addWidget(gainBars[i], row, 2);
    }

    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(STW_CB);
    commandRow->addWidget(ShowPZD_Btn);
    commandRow->addWidget(PositionGroup);
    commandRow->addStretch();

    auto* valuesRow = new QHBoxLayout;
    valuesRow->addWidget(GroupBox9);
    valuesRow->addWidget(GroupBox10);
    valuesRow->addWidget(FaultGroup);

    auto* statusRow = new QGridLayout;
    statusRow->addWidget(show_STW, 0, 0);
    statusRow->addWidget(Label37, 0, 1);
    statusRow->addWidget(ZSWDesc_Lab, 1, 0);
    statusRow->addWidget(Zielreached_Lab, 1, 1);
    statusRow->addWidget(Mompos_Lab, 2, 0);
    statusRow->addWidget(JogGroup, 0, 2, 3, 1);

    auto* gainsRow = new QHBoxLayout;
    gainsRow->addWidget(GroupBox12);
    gainsRow->addWidget(GroupBox5);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(commandRow);
    panelLayout->addLayout(valuesRow);
    panelLayout->addLayout(barRow);
    panelLayout->addLayout(statusRow);
    panelLayout->addLayout(gainsRow);
    panelLayout->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    retranslate();
}

void PositionTab::retranslate() {
    ShowPZD_Btn->setText(MainText("PZD Manuell"));
    PositionGroup->setTitle(MainText("Position"));
    targetCaption_->setText(MainText("Sollposition"));
    GroupBox9->setTitle(MainText("Soll Werte"));
    target3Caption_->setText(MainText("Sollposition"));
    speedCaption_->setText(MainText("Sollgeschwindigkeit"));
    Label45->setText(MainText("max. Sollstrom"));
    Label22->setText(MainText("Fahrdatensatznr."));
    GroupBox10->setTitle(MainText("Ist Werte"));
    scaleStartCaption_->setText(MainText("Anfang"));
    scaleEndCaption_->setText(MainText("Ende"));
    Bar->EndStart_Img->setToolTip(MainText("Endschalter Anfang"));
    Bar->EndEnd_Img->setToolTip(MainText("Endschalter Ende"));
    Bar->Sollpos_Img->setToolTip(MainText("Sollposition"));
    JogGroup->setTitle(MainText("Tippbetrieb"));
    FaultGroup->setTitle(MainText("Fehler"));
    FehlerTitel_Lab->setText(MainText("kein Fehler!"));
    Quittieren_Btn->setText(MainText("Quittieren"));
    GroupBox12->setTitle(MainText("Positionsregler"));
    GroupBox5->setTitle(MainText("Geschwindigkeitsregler"));
    for (int i = 0; i < 4; ++i) {
        gainCaptions_[i]->setText(i % 2 == 0 ? MainText("P-Anteil") : MainText("I-Anteil"));
    }
}

void PositionTab::applyTelegramLayout(bool ppo2) {
    for (QWidget* widget : std::initializer_list<QWidget*>{maxSollstrom_ED, Label45, Iststrom_Lab,
                                                           Label55, Istgesch_Lab}) {
        widget->setVisible(ppo2);
    }
}
