/*
 * Builds the Position tab as one fixed-size panel whose controls are mostly placed by pixel
 * geometry; only the fault, jog and gain groups use layouts. The constructor creates the named
 * controls and places them, then calls applyTelegramLayout(true) for the PPO2 arrangement and
 * retranslate for the captions. Later calls of applyTelegramLayout resize the set-point and
 * actual-value groups and move the rows that depend on their height. The captions come from
 * MainText keyed by the German texts, so retranslate can run again after a language change.
 * showSpeedRefusal and showExternalSetPointFields switch which control of a pair is visible.
 */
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

#include <tuple>

namespace {

// The commands of the control-word list, in the order its handler knows them by.
const char* const kControlWordCommands[] = {"Referenzieren", "START", "STOP",        "AUS 1",
                                            "AUS 2",         "AUS 3", "Zwischenhalt"};

// The range 0 to 2000 with a tick every 100 gives 21 tick marks below the groove.
QSlider* GainBar(QWidget* parent, const char* name) {
    auto* bar = NamedControl<QSlider>(parent, name, Qt::Horizontal);
    bar->setRange(0, 2000);
    bar->setTickInterval(100);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text) {
    return NamedControl<QLineEdit>(parent, name, QString::fromUtf8(text));
}

} // namespace

PositionTab::PositionTab(QWidget* parent) : QWidget(parent) {
    Positions_Pnl = NamedControl<QWidget>(this, "Positions_Pnl");
    QWidget* panel = Positions_Pnl;
    // The panel places its controls by pixel: the telegram layout moves them (see
    // applyTelegramLayout).
    panel->setFixedSize(kPanelWidth, kPanelHeight);

    STW_CB = NamedControl<QComboBox>(panel, "STW_CB");
    for (const char* command : kControlWordCommands) {
        STW_CB->addItem(QString::fromUtf8(command));
    }
    // No command is selected at first, so the list shows no command until the user picks one.
    STW_CB->setCurrentIndex(-1);
    STW_CB->setGeometry(8, 14, 140, 24);
    ShowPZD_Btn = NamedControl<QPushButton>(panel, "ShowPZD_Btn");
    ShowPZD_Btn->setGeometry(156, 14, 110, 26);

    PositionGroup = NamedControl<QGroupBox>(panel, "GroupBox1");
    PositionGroup->setGeometry(280, 0, 260, 50);
    Sollpos_ED = Edit(PositionGroup, "Sollpos_ED", "0");
    targetCaption_ = new QLabel(PositionGroup);
    targetCaption_->setGeometry(8, 22, 120, 20);
    Sollpos_ED->setGeometry(136, 20, 100, 22);

    GroupBox9 = NamedControl<QGroupBox>(panel, "GroupBox9");
    target3Caption_ = new QLabel(GroupBox9);
    Sollpos3_ED = Edit(GroupBox9, "Sollpos3_ED", "0");
    Sollpos3_Lab = NamedControl<QLabel>(GroupBox9, "Sollpos3_Lab");
    speedCaption_ = new QLabel(GroupBox9);
    Sollgesch_ED = Edit(GroupBox9, "Sollgesch_ED", "0");
    SollGesch_Lab = NamedControl<QLabel>(GroupBox9, "SollGesch_Lab");
    SpeedRefused_Lab = NamedControl<QLabel>(GroupBox9, "SpeedRefused_Lab");
    // The refusal label is drawn in red and stays hidden until showSpeedRefusal gives it a text.
    QPalette refusal = SpeedRefused_Lab->palette();
    refusal.setColor(QPalette::WindowText, Qt::red);
    SpeedRefused_Lab->setPalette(refusal);
    SpeedRefused_Lab->hide();
    // The mark belongs to the value shown: another value, typed or read, takes it away.
    connect(Sollgesch_ED, &QLineEdit::textChanged, this,
            [this] { showSpeedRefusal(QString(), QString()); });
    Label45 = NamedControl<QLabel>(GroupBox9, "Label45");
    maxSollstrom_ED = Edit(GroupBox9, "maxSollstrom_ED", "0");
    Label55 = NamedControl<QLabel>(GroupBox9, "Label55", QStringLiteral("mA"));
    Label22 = NamedControl<QLabel>(GroupBox9, "Label22");
    BlockAus_CB = NamedControl<QComboBox>(GroupBox9, "BlockAus_CB");
    // "--" at index 0 stands for no block, so indexes 1 to 19 equal the block numbers, which
    // BlockAus_CBChange relies on.
    BlockAus_CB->addItem(QStringLiteral("--"));
    for (int block = 1; block <= 19; ++block) {
        BlockAus_CB->addItem(QString::number(block));
    }
    const int editLeft = 140;
    const int editWidth = 76;
    const int unitLeft = 220;
    const int unitWidth = 126;
    int row = 0;
    for (auto [caption, edit, unit] :
         {std::tuple<QLabel*, QLineEdit*, QLabel*>{target3Caption_, Sollpos3_ED, Sollpos3_Lab},
          {speedCaption_, Sollgesch_ED, SollGesch_Lab},
          {Label45, maxSollstrom_ED, Label55}}) {
        // The rows are 24 px apart from a top of 20, which gives tops of 20, 44 and 68; captions
        // and units sit 2 px lower to line up with the 22 px edits, and captions are editLeft - 12
        // = 128 px wide.
        const int top = 20 + 24 * row++;
        caption->setGeometry(8, top + 2, editLeft - 12, 20);
        edit->setGeometry(editLeft, top, editWidth, 22);
        unit->setGeometry(unitLeft, top + 2, unitWidth, 20);
    }
    // This must follow the loop: the refusal label copies the unit label's finished geometry,
    // because showSpeedRefusal shows one or the other in the same place.
    SpeedRefused_Lab->setGeometry(SollGesch_Lab->geometry());
    // The top of 0 is only a start value: applyTelegramLayout moves this row to height - 41, which
    // is 96 for PPO2 (137 - 41) and 72 for PPO1 (113 - 41).
    Label22->setGeometry(8, 0, editLeft - 12, 20);
    BlockAus_CB->setGeometry(editLeft, 0, editWidth, 22);
    GroupBox9->setGeometry(8, 56, 350, 137);

    GroupBox10 = NamedControl<QGroupBox>(panel, "GroupBox10");
    Istpos_Lab = NamedControl<QLabel>(GroupBox10, "Istpos_Lab");
    Istgesch_Lab = NamedControl<QLabel>(GroupBox10, "Istgesch_Lab");
    Iststrom_Lab = NamedControl<QLabel>(GroupBox10, "Iststrom_Lab");
    AktualBlock_Lab = NamedControl<QLabel>(GroupBox10, "AktualBlock_Lab");
    HZSW_Lab = NamedControl<QLabel>(GroupBox10, "HZSW_Lab");
    Temperatur_Lab = NamedControl<QLabel>(GroupBox10, "Temperatur_Lab");
    Istpos_Lab->setGeometry(8, 20, 224, 16);
    Istgesch_Lab->setGeometry(8, 36, 224, 16);
    Iststrom_Lab->setGeometry(8, 52, 224, 16);
    // These three start at a top of 0; applyTelegramLayout moves them to base, base + 16 and base
    // + 32, which is 72, 88 and 104 for PPO2 and 40, 56 and 72 for PPO1.
    for (QLabel* label : {AktualBlock_Lab, HZSW_Lab, Temperatur_Lab}) {
        label->setGeometry(8, 0, 224, 16);
    }
    GroupBox10->setGeometry(366, 56, 240, 137);

    FaultGroup = NamedControl<QGroupBox>(panel, "GroupBox4");
    FaultGroup->setGeometry(614, 0, 200, 193);
    FehlerTitel_Lab = NamedControl<QLabel>(FaultGroup, "FehlerTitel_Lab");
    ErrNum_Lab = NamedControl<QLabel>(FaultGroup, "ErrNum_Lab", QStringLiteral("-"));
    ErrDisc_Lab = NamedControl<QLabel>(FaultGroup, "ErrDisc_Lab", QStringLiteral("-"));
    WarnBin_Lab = NamedControl<QLabel>(FaultGroup, "WarnBin_Lab");
    BitZahl_Lab = NamedControl<QLabel>(FaultGroup, "BitZahl_Lab");
    Quittieren_Btn = NamedControl<QPushButton>(FaultGroup, "Quittieren_Btn");
    // Fault descriptions take up to three lines: the number shares the title's line.
    ErrDisc_Lab->setWordWrap(true);
    ErrDisc_Lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The description gets stretch 1, so it takes the group's spare height while the other rows
    // keep their natural size.
    auto* fault = new QVBoxLayout(FaultGroup);
    fault->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->addWidget(FehlerTitel_Lab, 1);
    title->addWidget(ErrNum_Lab);
    fault->addLayout(title);
    fault->addWidget(ErrDisc_Lab, 1);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{WarnBin_Lab, BitZahl_Lab, Quittieren_Btn}) {
        fault->addWidget(widget);
    }

    scaleStartCaption_ = new QLabel(panel);
    scaleStartCaption_->setGeometry(8, 212, 60, 20);
    anfang_ED = Edit(panel, "anfang_ED", "0");
    anfang_ED->setGeometry(70, 210, 70, 22);
    Bar = new PositionBar(panel);
    // The bar's width comes from its size hint; the end caption starts 6 px after the bar and the
    // end edit 58 px after it, so both follow the bar if its hint changes.
    Bar->setGeometry(146, 200, Bar->sizeHint().width(), Bar->sizeHint().height());
    scaleEndCaption_ = new QLabel(panel);
    scaleEndCaption_->setGeometry(146 + Bar->sizeHint().width() + 6, 212, 50, 20);
    ziel_ED = Edit(panel, "ziel_ED", "0");
    ziel_ED->setGeometry(146 + Bar->sizeHint().width() + 58, 210, 70, 22);

    show_STW = NamedControl<QLabel>(panel, "show_STW");
    Label37 = NamedControl<QLabel>(panel, "Label37");
    ZSWDesc_Lab = NamedControl<QLabel>(panel, "ZSWDesc_Lab");
    Zielreached_Lab = NamedControl<QLabel>(panel, "Zielreached_Lab");
    Mompos_Lab = NamedControl<QLabel>(panel, "Mompos_Lab");
    show_STW->setGeometry(8, 252, 290, 18);
    Label37->setGeometry(306, 252, 290, 18);
    ZSWDesc_Lab->setGeometry(8, 274, 290, 18);
    Zielreached_Lab->setGeometry(306, 274, 290, 18);
    Mompos_Lab->setGeometry(8, 296, 290, 18);

    JogGroup = NamedControl<QGroupBox>(panel, "GroupBox3");
    JogGroup->setGeometry(614, 246, 200, 64);
    // The names and captions are crossed: TipPlus_Btn shows "-" and TipMinus_Btn shows "+", and
    // PositionControl maps each button to the bit that matches its caption.
    TipPlus_Btn = NamedControl<QPushButton>(JogGroup, "TipPlus_Btn", QStringLiteral("-"));
    TipMinus_Btn = NamedControl<QPushButton>(JogGroup, "TipMinus_Btn", QStringLiteral("+"));
    auto* jog = new QHBoxLayout(JogGroup);
    jog->addWidget(TipPlus_Btn);
    jog->addWidget(TipMinus_Btn);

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
        const int gainRow = i % 2;
        grid->addWidget(gainCaptions_[i], gainRow, 0);
        grid->addWidget(gainEdits[i], gainRow, 1);
        grid->addWidget(gainBars[i], gainRow, 2);
    }
    // The top of 0 is replaced by applyTelegramLayout with height + 263, which is 400 for PPO2 and
    // 376 for PPO1; with a panel height of 137 + 263 + 84 + 8 = 492, the PPO2 groups end 8 px
    // above the panel's bottom.
    GroupBox12->setGeometry(8, 0, 398, kGainGroupHeight);
    GroupBox5->setGeometry(416, 0, 398, kGainGroupHeight);

    // The stretch below the panel keeps the fixed-size panel at the top of the tab.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    layout->addStretch();
    // Both calls come last because they reach controls created throughout the constructor.
    applyTelegramLayout(true);
    retranslate();
}

void PositionTab::retranslate() {
    // Item i takes its text from entry i of the array that filled the list, so the order of the
    // commands, and with it their indexes, never changes.
    for (int i = 0; i < STW_CB->count(); ++i) {
        STW_CB->setItemText(i, MainText(kControlWordCommands[i]));
    }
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

// An empty text hides the refusal label and shows the unit again; the tooltip is set even when it
// is empty, so an old reason does not stay behind.
void PositionTab::showSpeedRefusal(const QString& text, const QString& reason) {
    SpeedRefused_Lab->setText(text);
    SpeedRefused_Lab->setToolTip(reason);
    SpeedRefused_Lab->setVisible(!text.isEmpty());
    SollGesch_Lab->setVisible(text.isEmpty());
}

// This call and showExternalSetPointFields both set the visibility of the current-limit edit and
// its labels, so whichever of the two runs last decides it.
void PositionTab::applyTelegramLayout(bool ppo2) {
    for (QWidget* widget : std::initializer_list<QWidget*>{maxSollstrom_ED, Label45, Iststrom_Lab,
                                                           Label55, Istgesch_Lab}) {
        widget->setVisible(ppo2);
    }
    const int height = ppo2 ? kPpo2GroupHeight : kPpo1GroupHeight;
    const int base = ppo2 ? kPpo2LabelBase : kPpo1LabelBase;
    // Only the height changes; the gain groups are then placed relative to it, so the space
    // between them stays kGainGroupOffset.
    for (QGroupBox* group : {GroupBox9, GroupBox10}) {
        group->resize(group->width(), height);
    }
    for (QGroupBox* group : {GroupBox12, GroupBox5}) {
        group->move(group->x(), height + kGainGroupOffset);
    }
    AktualBlock_Lab->move(AktualBlock_Lab->x(), base);
    HZSW_Lab->move(HZSW_Lab->x(), base + 16);
    Temperatur_Lab->move(Temperatur_Lab->x(), base + 32);
    for (QWidget* widget : std::initializer_list<QWidget*>{BlockAus_CB, Label22}) {
        widget->move(widget->x(), height - 41);
    }
}

// On shows the current limit and hides the block selection; off does the reverse.
void PositionTab::showExternalSetPointFields(bool on) {
    for (QWidget* control : std::initializer_list<QWidget*>{maxSollstrom_ED, Label45, Label55}) {
        control->setVisible(on);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{BlockAus_CB, Label22}) {
        control->setVisible(!on);
    }
}
