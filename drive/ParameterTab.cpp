#include "ParameterTab.h"

#include "FormHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The field captions in the order of the grid rows.
constexpr const char* kCaptions[] = {
    "Achsenart [P1]",
    "Weg pro Getriebeumdrehung [P2]",
    "Untersetzungsverhältnis [P3]",
    "Benutzerdefinierte Positionseinheit [P4]",
    "Benutzerdefinierte Zeiteinheit [P5]",
    "Unterer Software-Endschalter [P6]",
    "Oberer Software-Endschalter [P7]",
    "Bezugsgeschwindigkeit [P8]",
    "Maximalgeschwindigkeit [P10]",
    "Knotennummer [P918]",
    "Slavetelegramm [P922]",
    "Sollposition [P39]",
    "Aktuelle absolute Position [P40]",
    "Relative Sollgeschwindigkeit [P41]",
};

QLineEdit* Edit(QWidget* parent, const char* name, const char* text) {
    auto* edit = NamedControl<QLineEdit>(parent, name, QString::fromUtf8(text));
    edit->setMaximumWidth(100);
    return edit;
}

} // namespace

ParameterTab::ParameterTab(QWidget* parent) : QWidget(parent) {
    Parameter_GrB = NamedControl<QGroupBox>(this, "Parameter_GrB");
    QWidget* group = Parameter_GrB;

    Achsart_CB = NamedControl<QComboBox>(group, "Achsart_CB");
    Achsart_CB->addItems({QStringLiteral("Linearachse"), QStringLiteral("Rundachse")});
    Label8 = NamedControl<QLabel>(group, "Label8");
    Weg_p_Um_ED = Edit(group, "Weg_p_Um_ED", "22000");
    Label9 = NamedControl<QLabel>(group, "Label9");
    Getriebeunters_ED = Edit(group, "Getriebeunters_ED", "63000");
    Label11 = NamedControl<QLabel>(group, "Label11");
    Einheit_CB = NamedControl<QComboBox>(group, "Einheit_CB");
    Einheit_CB->addItems({QStringLiteral("Inc"), QStringLiteral("nm"), QStringLiteral("um"),
                          QStringLiteral("mm"), QStringLiteral("m"), QStringLiteral("km")});
    Einheit_CB->setCurrentIndex(2);
    Gesch_CB = NamedControl<QComboBox>(group, "Gesch_CB");
    Gesch_CB->addItems({QStringLiteral("h"), QStringLiteral("min"), QStringLiteral("s")});
    Gesch_CB->setCurrentIndex(2);
    anfangEnd_ED = Edit(group, "anfangEnd_ED", "0");
    EndeEnd_ED = Edit(group, "EndeEnd_ED", "0");
    Edit7 = Edit(group, "Edit7", "10000");
    Einheit1_Lab = NamedControl<QLabel>(group, "Einheit1_Lab");
    Edit8 = Edit(group, "Edit8", "20000");
    Einheit2_Lab = NamedControl<QLabel>(group, "Einheit2_Lab");
    Edit9 = Edit(group, "Edit9", "");
    Telegramm_CB = NamedControl<QComboBox>(group, "Telegramm_CB");
    Telegramm_CB->addItems({QStringLiteral("PPO1"), QStringLiteral("PPO2")});
    Sollpos2_ED = Edit(group, "Sollpos2_ED", "77000");
    Sollpospar_ED = NamedControl<QLabel>(group, "Sollpospar_ED");
    Lageist_ED = Edit(group, "Lageist_ED", "-2000");
    Lageist_Lab = NamedControl<QLabel>(group, "Lageist_Lab");
    Edit14 = Edit(group, "Edit14", "25");
    SollGesch2_Lab = NamedControl<QLabel>(group, "SollGesch2_Lab");

    QWidget* fields[][2] = {
        {Achsart_CB, nullptr},     {Weg_p_Um_ED, Label9},    {Getriebeunters_ED, Label11},
        {Einheit_CB, nullptr},     {Gesch_CB, nullptr},      {anfangEnd_ED, nullptr},
        {EndeEnd_ED, nullptr},     {Edit7, Einheit1_Lab},    {Edit8, Einheit2_Lab},
        {Edit9, nullptr},          {Telegramm_CB, nullptr},  {Sollpos2_ED, Sollpospar_ED},
        {Lageist_ED, Lageist_Lab}, {Edit14, SollGesch2_Lab},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& field : fields) {
        QLabel* caption = row == 1 ? Label8 : new QLabel(group);
        captions_.append(caption);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field[0], row, 1);
        if (field[1]) {
            grid->addWidget(field[1], row, 2);
        }
        ++row;
    }

    modeGroup_ = new QGroupBox(group);
    Drehzahlgeregelt_RBtn = NamedControl<QRadioButton>(modeGroup_, "Drehzahlgeregelt_RBtn");
    extSollwert_RBtn = NamedControl<QRadioButton>(modeGroup_, "extSollwert_RBtn");
    Pos_RBtn = NamedControl<QRadioButton>(modeGroup_, "Pos_RBtn");
    Pos_RBtn->setChecked(true);
    auto* modes = new QVBoxLayout(modeGroup_);
    modes->addWidget(Drehzahlgeregelt_RBtn);
    modes->addWidget(extSollwert_RBtn);
    modes->addWidget(Pos_RBtn);

    ParameterFaultGroup = NamedControl<QGroupBox>(group, "GroupBox8");
    Label47 = NamedControl<QLabel>(ParameterFaultGroup, "Label47");
    Label59 = NamedControl<QLabel>(ParameterFaultGroup, "Label59");
    Label3 = NamedControl<QLabel>(ParameterFaultGroup, "Label3", QStringLiteral(" - "));
    Label43 = NamedControl<QLabel>(ParameterFaultGroup, "Label43", QStringLiteral(" - "));
    Label57 = NamedControl<QLabel>(ParameterFaultGroup, "Label57", QStringLiteral(" - "));
    Button2 = NamedControl<QPushButton>(ParameterFaultGroup, "Button2");
    auto* faults = new QVBoxLayout(ParameterFaultGroup);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Label47, Label59, Label3, Label43, Label57, Button2}) {
        faults->addWidget(widget);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(modeGroup_);
    side->addWidget(ParameterFaultGroup);
    side->addStretch();
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addLayout(grid, 1);
    groupLayout->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    retranslate();
}

void ParameterTab::retranslate() {
    Parameter_GrB->setTitle(MainText("Einrichtungs-Parameter"));
    for (int i = 0; i < captions_.size(); ++i) {
        captions_[i]->setText(MainText(kCaptions[i]));
    }
    modeGroup_->setTitle(MainText("Betriebsart [P700]"));
    Drehzahlgeregelt_RBtn->setText(MainText("Drehzahlregelung"));
    extSollwert_RBtn->setText(MainText("ext. Sollwerte"));
    Pos_RBtn->setText(MainText("Positionierung"));
    ParameterFaultGroup->setTitle(MainText("Fehler"));
    Label47->setText(MainText("kein Fehler!"));
    Button2->setText(MainText("Quittieren"));
}

int ParameterTab::ReadSetupParameters() {
    return 0;
}

void ParameterTab::UpdateSpeedProposals() {}
