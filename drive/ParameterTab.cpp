/*
 * Builds and drives the setup-parameter tab: a grid of fields whose captions follow kCaptions row
 * by row, the operating-mode buttons, a fault box and the command buttons. A read runs
 * UploadSetupParameters inside a host bus operation, and applyUpload spreads the answers over the
 * widgets and the host's shared setup values. A write validates the fields, builds the download
 * sequence and sends it under one hold of the bus lock. In between, combo choices and leave
 * handlers each write one parameter through access_; shared values are changed by fetching a copy
 * from host_, editing it and handing it back.
 */
#include "ParameterTab.h"

#include "CriticalSection.h"
#include "DialogService.h"
#include "DriveMemoryCommands.h"
#include "DriveParameters.h"
#include "FormHelpers.h"
#include "ParameterTransaction.h"
#include "PkwErrorTexts.h"
#include "SetupParameterDownload.h"
#include "SetupParameterHost.h"
#include "SetupParameterUpload.h"
#include "SpeedProposal.h"
#include "StatusSink.h"
#include "Texts.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using SetupCodes::AxisType;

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

// Edit9Exit refuses node numbers outside 3..126 and puts the lowest back into the field.
constexpr int kLowestNode = 3;
constexpr int kHighestNode = 126;
// Read as the index of drive_parameter::kMotorParameters in UpdateSpeedProposals.
constexpr int kOutputLimitIndex = 569;
// The response identifier of the parameter channel's error answer.
constexpr int kParameterErrorAnswer = 7;
// A speed proposal with as many digits as the drive's data give.
constexpr float kLongSpeed = 9999999.0f;

// A named line edit with its start text, capped at 100 pixels wide.
QLineEdit* Edit(QWidget* parent, const char* name, const char* text) {
    auto* edit = NamedControl<QLineEdit>(parent, name, QString::fromUtf8(text));
    edit->setMaximumWidth(100);
    return edit;
}

// A value of 0.0001 steps as the captions print it.
QString TenThousandths(std::int32_t value) {
    // Fifteen significant digits hide the rounding of the product: 22000 prints as "2.2" and 63000
    // as "6.3".
    return QString::number(value * 0.0001, 'g', 15);
}

} // namespace

// The widgets must exist before connectHandlers connects them and retranslate sets their texts,
// hence this order.
ParameterTab::ParameterTab(DriveLink& link, DialogService& dialogs, StatusSink& status,
                           SetupParameterHost& host, QWidget* parent)
    : QWidget(parent), link_(link), dialogs_(dialogs), host_(host), access_(status, link) {
    buildForm();
    connectHandlers();
    retranslate();
}

void ParameterTab::buildForm() {
    Parameter_GrB = NamedControl<QGroupBox>(this, "Parameter_GrB");
    QWidget* group = Parameter_GrB;

    Achsart_CB = NamedControl<QComboBox>(group, "Achsart_CB");
    Achsart_CB->addItems({QStringLiteral("Linearachse"), QStringLiteral("Rundachse")});
    // The items in both languages, and the text of an answer that names no axis type.
    ReserveWidth(*Achsart_CB,
                 {QStringLiteral("Linearachse"), QStringLiteral("Rundachse"),
                  QStringLiteral("linear movement"), QStringLiteral("rotational movement"),
                  QStringLiteral("Empfang ungültig")});
    // Label8 becomes the caption of grid row 1, so showAxisType and lockUploadedFields can grey
    // out the travel caption together with its field.
    Label8 = NamedControl<QLabel>(group, "Label8");
    Weg_p_Um_ED = Edit(group, "Weg_p_Um_ED", "22000");
    Label9 = NamedControl<QLabel>(group, "Label9");
    Getriebeunters_ED = Edit(group, "Getriebeunters_ED", "63000");
    Label11 = NamedControl<QLabel>(group, "Label11");
    Einheit_CB = NamedControl<QComboBox>(group, "Einheit_CB");
    Einheit_CB->addItems(SetupCodes::PositionUnitItems(AxisType::Linear));
    Einheit_CB->setCurrentIndex(2);
    Gesch_CB = NamedControl<QComboBox>(group, "Gesch_CB");
    Gesch_CB->addItems(SetupCodes::TimeUnitItems());
    Gesch_CB->setCurrentIndex(2);
    anfangEnd_ED = Edit(group, "anfangEnd_ED", "0");
    EndeEnd_ED = Edit(group, "EndeEnd_ED", "0");
    Edit7 = Edit(group, "Edit7", "10000");
    Einheit1_Lab = NamedControl<QLabel>(group, "Einheit1_Lab");
    Vorsch1_Lab = NamedControl<QLabel>(group, "Vorsch1_Lab");
    Edit8 = Edit(group, "Edit8", "20000");
    Einheit2_Lab = NamedControl<QLabel>(group, "Einheit2_Lab");
    Vorsch2_Lab = NamedControl<QLabel>(group, "Vorsch2_Lab");
    Edit9 = Edit(group, "Edit9", "");
    Telegramm_CB = NamedControl<QComboBox>(group, "Telegramm_CB");
    Telegramm_CB->addItems({QStringLiteral("PPO1"), QStringLiteral("PPO2")});
    Sollpos2_ED = Edit(group, "Sollpos2_ED", "77000");
    Sollpospar_ED = NamedControl<QLabel>(group, "Sollpospar_ED");
    Lageist_ED = Edit(group, "Lageist_ED", "-2000");
    Lageist_Lab = NamedControl<QLabel>(group, "Lageist_Lab");
    Edit14 = Edit(group, "Edit14", "25");
    SollGesch2_Lab = NamedControl<QLabel>(group, "SollGesch2_Lab");

    // One row per caption, in kCaptions order: the field, an optional text beside it and an
    // optional proposal. retranslate pairs captions_ with kCaptions by index, so both lists must
    // stay the same length and order.
    QWidget* fields[][3] = {
        {Achsart_CB, nullptr, nullptr},        {Weg_p_Um_ED, Label9, nullptr},
        {Getriebeunters_ED, Label11, nullptr}, {Einheit_CB, nullptr, nullptr},
        {Gesch_CB, nullptr, nullptr},          {anfangEnd_ED, nullptr, nullptr},
        {EndeEnd_ED, nullptr, nullptr},        {Edit7, Einheit1_Lab, Vorsch1_Lab},
        {Edit8, Einheit2_Lab, Vorsch2_Lab},    {Edit9, nullptr, nullptr},
        {Telegramm_CB, nullptr, nullptr},      {Sollpos2_ED, Sollpospar_ED, nullptr},
        {Lageist_ED, Lageist_Lab, nullptr},    {Edit14, SollGesch2_Lab, nullptr},
    };
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& field : fields) {
        QLabel* caption = row == 1 ? Label8 : new QLabel(group);
        captions_.append(caption);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field[0], row, 1);
        // A text beside the field takes the proposal's column too where the row has none.
        if (field[1]) {
            // Traced: the travel row has Label9 and no third widget, so Label9 spans columns 2 and
            // 3; the Edit7 row has both, so each takes one column.
            grid->addWidget(field[1], row, 2, 1, field[2] ? 1 : 2);
        }
        if (field[2]) {
            grid->addWidget(field[2], row, 3);
        }
        ++row;
    }
    // Room for the longest speeds and units the proposals show, in both languages.
    const QString longUnit = QStringLiteral("gon");
    const QString longTime = QStringLiteral("min");
    // kLongSpeed with the units "gon" and "min" gives the widest text a proposal is expected to
    // show.
    ReserveWidth(*Vorsch1_Lab, {SpeedProposal::ReferenceText(kLongSpeed, longUnit, longTime)});
    QStringList maximumTexts;
    // The maximum text embeds the caption, so it is built once for each language's caption.
    for (const QString& caption : Texts::textInEachLanguage(QStringLiteral("Vorsch2_Lab"))) {
        maximumTexts << SpeedProposal::MaximumText(caption, kLongSpeed, longUnit, longTime);
    }
    ReserveWidth(*Vorsch2_Lab, maximumTexts);
    for (QLabel* unit : {Einheit1_Lab, Einheit2_Lab}) {
        ReserveWidth(*unit, {longUnit + QLatin1Char('/') + longTime});
    }

    modeGroup_ = new QGroupBox(group);
    Drehzahlgeregelt_RBtn = NamedControl<QRadioButton>(modeGroup_, "Drehzahlgeregelt_RBtn");
    extSollwert_RBtn = NamedControl<QRadioButton>(modeGroup_, "extSollwert_RBtn");
    Pos_RBtn = NamedControl<QRadioButton>(modeGroup_, "Pos_RBtn");
    // With positioning checked from the start, selectedOperatingMode has an answer before any
    // upload.
    Pos_RBtn->setChecked(true);
    auto* modes = new QVBoxLayout(modeGroup_);
    modes->addWidget(Drehzahlgeregelt_RBtn);
    modes->addWidget(extSollwert_RBtn);
    modes->addWidget(Pos_RBtn);

    ParameterFaultGroup = NamedControl<QGroupBox>(group, "GroupBox8");
    Label47 = NamedControl<QLabel>(ParameterFaultGroup, "Label47");
    Label59 = NamedControl<QLabel>(ParameterFaultGroup, "Label59");
    // The " - " placeholders are what showParameterError puts back when the answer carries no
    // error.
    Label3 = NamedControl<QLabel>(ParameterFaultGroup, "Label3", QStringLiteral(" - "));
    Label43 = NamedControl<QLabel>(ParameterFaultGroup, "Label43", QStringLiteral(" - "));
    Label57 = NamedControl<QLabel>(ParameterFaultGroup, "Label57", QStringLiteral(" - "));
    Button2 = NamedControl<QPushButton>(ParameterFaultGroup, "Button2");
    auto* faults = new QVBoxLayout(ParameterFaultGroup);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{Label47, Label59, Label3, Label43, Label57, Button2}) {
        faults->addWidget(widget);
    }

    Firm_Lab = NamedControl<QLabel>(group, "Firm_Lab");
    Read_Btn = NamedControl<QPushButton>(group, "Read_Btn");
    Write_Btn = NamedControl<QPushButton>(group, "Write_Btn");
    DefProfi_Btn = NamedControl<QPushButton>(group, "DefProfi_Btn");
    DefProfi_Btn->setEnabled(false);
    ParameterSpeichern = NamedControl<QPushButton>(group, "ParameterSpeichern");
    ShowParameterlist_Btn = NamedControl<QPushButton>(group, "ShowParameterlist_Btn");
    ExtEing_Btn = NamedControl<QPushButton>(group, "ExtEing_Btn");
    ExtAusg_Btn = NamedControl<QPushButton>(group, "ExtAusg_Btn");
    Regler_Btn = NamedControl<QPushButton>(group, "Regler_Btn");
    Pass_Btn = NamedControl<QPushButton>(group, "Pass_Btn");
    auto* buttons = new QGridLayout;
    const QPushButton* buttonOrder[] = {Read_Btn,
                                        Write_Btn,
                                        DefProfi_Btn,
                                        ParameterSpeichern,
                                        ShowParameterlist_Btn,
                                        ExtEing_Btn,
                                        ExtAusg_Btn,
                                        Regler_Btn,
                                        Pass_Btn};
    int index = 0;
    for (const QPushButton* button : buttonOrder) {
        // Nine buttons in a 3 x 3 grid: index 4, for example, goes to row 4 / 3 = 1, column 4 % 3
        // = 1. The array holds const pointers, so the cast is needed for addWidget.
        buttons->addWidget(const_cast<QPushButton*>(button), index / 3, index % 3);
        ++index;
    }

    auto* side = new QVBoxLayout;
    side->addWidget(modeGroup_);
    side->addWidget(ParameterFaultGroup);
    side->addLayout(buttons);
    side->addWidget(Firm_Lab);
    side->addStretch();
    auto* groupLayout = new QHBoxLayout(group);
    // The stretch factor 1 gives the field grid the spare width, not the side column.
    groupLayout->addLayout(grid, 1);
    groupLayout->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
}

void ParameterTab::connectHandlers() {
    // Drop-downs answer the user's choice only, not the program's own selections.
    connect(Achsart_CB, &QComboBox::activated, this, &ParameterTab::Achsart_CBChange);
    connect(Einheit_CB, &QComboBox::activated, this, &ParameterTab::Einheit_CBChange);
    connect(Gesch_CB, &QComboBox::activated, this, &ParameterTab::Gesch_CBChange);
    connect(Telegramm_CB, &QComboBox::activated, this, &ParameterTab::Telegramm_CBChange);
    // The textChanged handlers only refresh captions; the drive is written in the Exit handlers.
    connect(Weg_p_Um_ED, &QLineEdit::textChanged, this, &ParameterTab::Weg_p_Um_EDChange);
    connect(Getriebeunters_ED, &QLineEdit::textChanged, this,
            &ParameterTab::Getriebeunters_EDChange);
    connect(Sollpos2_ED, &QLineEdit::textChanged, this, &ParameterTab::Sollpos2_EDChange);
    // The main window runs the leave handlers of the edits.
    for (QRadioButton* mode : {Drehzahlgeregelt_RBtn, extSollwert_RBtn, Pos_RBtn}) {
        // clicked fires for the user's click only; applyUpload checks a button by setChecked and
        // then calls OperatingModeClick itself.
        connect(mode, &QRadioButton::clicked, this, &ParameterTab::OperatingModeClick);
    }
    connect(Read_Btn, &QPushButton::clicked, this, &ParameterTab::Read_BtnClick);
    connect(Write_Btn, &QPushButton::clicked, this, &ParameterTab::WriteSetupParameters);
    connect(DefProfi_Btn, &QPushButton::clicked, this, &ParameterTab::DefProfi_BtnClick);
    connect(ParameterSpeichern, &QPushButton::clicked, this,
            &ParameterTab::ParameterSpeichernClick);
    connect(Button2, &QPushButton::clicked, this, &ParameterTab::Button2Click);
}

void ParameterTab::retranslate() {
    Parameter_GrB->setTitle(MainText("Einrichtungs-Parameter"));
    // captions_ and kCaptions share their index: the grid added one caption per row in the same
    // order.
    for (int i = 0; i < captions_.size(); ++i) {
        // Room for the caption in either language, whichever the window was laid out in.
        ReserveWidth(*captions_[i], {QString::fromUtf8(kCaptions[i]), MainText(kCaptions[i])});
        captions_[i]->setText(MainText(kCaptions[i]));
    }
    // The two axis items carry the translated names; an unmapped answer's text stays.
    const char* axes[] = {"Linearachse", "Rundachse"};
    for (int i = 0; i < 2 && i < Achsart_CB->count(); ++i) {
        Achsart_CB->setItemText(i, MainText(axes[i]));
    }
    modeGroup_->setTitle(MainText("Betriebsart [P700]"));
    Drehzahlgeregelt_RBtn->setText(MainText("Drehzahlregelung"));
    extSollwert_RBtn->setText(MainText("ext. Sollwerte"));
    Pos_RBtn->setText(MainText("Positionierung"));
    ParameterFaultGroup->setTitle(MainText("Fehler"));
    Label47->setText(MainText("kein Fehler!"));
    Button2->setText(MainText("Quittieren"));
    Read_Btn->setText(MainText("&Lesen"));
    Write_Btn->setText(MainText("&Schreiben"));
    DefProfi_Btn->setText(MainText("Rücksetzen "));
    ParameterSpeichern->setText(MainText("Speichern"));
    ShowParameterlist_Btn->setText(MainText("Parameterliste"));
    ExtEing_Btn->setText(MainText("Ext. Eingänge"));
    ExtAusg_Btn->setText(MainText("Ext. Ausgänge"));
    Regler_Btn->setText(MainText("Regler"));
    Pass_Btn->setText(MainText("Passwort"));
}

// ---- upload and download ----------------------------------------------------------------------

int ParameterTab::ReadSetupParameters(const ReadRunner& runReads) {
    // setup and result are read as soon as runReads returns, so the runner must have run the reads
    // by then.
    UploadedSetup setup;
    int result = 0;
    runReads([this, &setup, &result] { result = UploadSetupParameters(access_, setup); });
    showUpload(setup, result);
    return result;
}

void ParameterTab::showUpload(const UploadedSetup& setup, int result) {
    applyUpload(setup);
    // On a cancelled upload no success text is shown; Read_BtnClick then shows the stop text.
    if (result != kTransactionCancelled) {
        // After the operating mode's write-back, so the closing text stays.
        access_.showStatus(Texts::text(QStringLiteral("successfully_retreived")));
    }
}

// access_ follows the operation only while the accesses run; the catch clears it before
// rethrowing, so no path leaves it pointing at an ended operation. The return value is
// host_.runOperation's, which Read_BtnClick takes as whether the reads ran.
bool ParameterTab::runAccesses(const std::function<void()>& accesses) {
    return host_.runOperation([this, &accesses](BusOperation& operation) {
        access_.follow(&operation);
        try {
            accesses();
        } catch (...) {
            access_.follow(nullptr);
            throw;
        }
        access_.follow(nullptr);
    });
}

void ParameterTab::applyUpload(const UploadedSetup& setup) {
    // Fields the upload did not answer keep their former shared value through value_or.
    SharedSetupValues shared = host_.sharedSetupValues();
    shared.targetPosition = setup.targetPosition.value_or(shared.targetPosition);
    if (setup.relativeSpeed) {
        shared.speedSetPoint = SetupCodes::RelativeSpeedText(*setup.relativeSpeed);
    }
    shared.lowerLimit = setup.lowerLimit.value_or(shared.lowerLimit);
    shared.upperLimit = setup.upperLimit.value_or(shared.upperLimit);
    shared.positionP = setup.positionP.value_or(shared.positionP);
    shared.positionI = setup.positionI.value_or(shared.positionI);
    shared.speedP = setup.speedP.value_or(shared.speedP);
    shared.speedI = setup.speedI.value_or(shared.speedI);
    host_.setSharedSetupValues(shared);
    if (setup.actualPosition) {
        Lageist_ED->setText(QString::number(*setup.actualPosition));
    }

    if (setup.axisType) {
        if (const std::optional<AxisType> axis = SetupCodes::AxisFromCode(*setup.axisType)) {
            // Index 1 is the rotary item, 0 the linear one.
            Achsart_CB->setCurrentIndex(*axis == AxisType::Rotary ? 1 : 0);
            // Until the unit arrives a linear axis lists its units without increments.
            QStringList units = SetupCodes::PositionUnitItems(*axis);
            if (*axis == AxisType::Linear) {
                units.removeFirst();
            }
            showAxisType(*axis, units);
        } else {
            // With this text no axis is known, so axisType() falls back to linear and
            // WriteSetupParameters leaves the axis write out.
            ShowComboText(*Achsart_CB, QStringLiteral("Empfang ungültig"));
        }
    }
    if (setup.travel) {
        Weg_p_Um_ED->setText(QString::number(*setup.travel));
    }
    if (setup.gearRatio) {
        Getriebeunters_ED->setText(QString::number(*setup.gearRatio));
    }
    if (setup.positionUnit) {
        const AxisType axis = axisType();
        // Only the low byte counts, as a signed value: 0x1FE keeps 0xFE, which is -2.
        const auto code = static_cast<std::int8_t>(*setup.positionUnit & 0xFF);
        Einheit_CB->clear();
        // The list is refilled for the axis just shown, so the index PositionUnitItem returns
        // matches these items.
        Einheit_CB->addItems(SetupCodes::PositionUnitItems(axis, true));
        if (const std::optional<int> item = SetupCodes::PositionUnitItem(axis, code)) {
            Einheit_CB->setCurrentIndex(*item);
        } else {
            ShowComboText(*Einheit_CB, QStringLiteral("xx"));
        }
        // Fetched again, as the host's values were replaced above; editing the old copy would undo
        // that change.
        shared = host_.sharedSetupValues();
        shared.positionUnit = Einheit_CB->currentText();
        host_.setSharedSetupValues(shared);
    }
    if (setup.timeUnit) {
        Gesch_CB->clear();
        Gesch_CB->addItems(SetupCodes::TimeUnitItems());
        ShowComboText(*Gesch_CB,
                      SetupCodes::TimeUnitText(static_cast<std::uint8_t>(*setup.timeUnit & 0xFF)));
        shared = host_.sharedSetupValues();
        shared.timeUnit = Gesch_CB->currentText();
        host_.setSharedSetupValues(shared);
    }
    if (setup.referenceSpeed) {
        shared = host_.sharedSetupValues();
        shared.referenceSpeed = *setup.referenceSpeed;
        host_.setSharedSetupValues(shared);
    }
    if (setup.maximumSpeed) {
        Edit8->setText(QString::number(*setup.maximumSpeed));
    }
    if (setup.nodeNumber) {
        Edit9->setText(QString::number(*setup.nodeNumber));
    }
    // The drive counts telegrams from 1, the combo from 0: telegram 2 selects index 1, and values
    // outside 1..count leave the combo as it was.
    if (setup.telegram && *setup.telegram >= 1 && *setup.telegram <= Telegramm_CB->count()) {
        Telegramm_CB->setCurrentIndex(*setup.telegram - 1);
        // masterTelegram is compared with the combo index, so a slave telegram differing from the
        // host's warns the user.
        if (Telegramm_CB->currentIndex() != host_.masterTelegram()) {
            dialogs_.messageBox(Texts::text(QStringLiteral("otherPPO")), QStringLiteral("Warning"),
                                MessageIcon::Warning, MessageButtons::Ok);
        }
    }
    if (setup.operatingMode) {
        QRadioButton* modes[] = {Drehzahlgeregelt_RBtn, extSollwert_RBtn, Pos_RBtn};
        // An out-of-range mode checks no button, but OperatingModeClick still runs with the one
        // already checked, telling the host and, when connected, writing it to the drive.
        if (*setup.operatingMode >= SetupCodes::kSpeedControl &&
            *setup.operatingMode <= SetupCodes::kPositioning) {
            modes[*setup.operatingMode - 1]->setChecked(true);
        }
        OperatingModeClick();
    }
    // Inputs and outputs share one index, and inputs keep only their low byte.
    for (std::size_t i = 0; i < externalInputs.size(); ++i) {
        if (setup.externalInputs[i]) {
            externalInputs[i] = static_cast<std::uint8_t>(*setup.externalInputs[i] & 0xFF);
        }
        if (setup.externalOutputs[i]) {
            externalOutputs[i] = *setup.externalOutputs[i];
        }
    }
    if (setup.firmware) {
        // The firmware answer is shown as formatted by SetupCodes.
        Firm_Lab->setText(SetupCodes::FirmwareText(*setup.firmware));
    }
}

void ParameterTab::WriteSetupParameters() {
    // Nothing is sent while a field is invalid; the status bar then says so instead of keeping
    // the text of the last write.
    const auto stopAt = [&](int code) {
        access_.showStatus(Texts::text(QStringLiteral("DownloadStopped")) +
                           QStringLiteral(" %1").arg(code));
    };
    SetupDownloadValues values;
    int number = 0;
    // Each field's code is the P number in its caption, and it is what stopAt shows. Fields are
    // checked in this order; for instance, a gear text "6,3" stops at 3 after travel has parsed,
    // and nothing is sent.
    const struct {
        QLineEdit* field;
        int code;
        std::int32_t* value;
    } fields[] = {
        {Weg_p_Um_ED, 2, &values.travel},      {Getriebeunters_ED, 3, &values.gearRatio},
        {anfangEnd_ED, 6, &values.lowerLimit}, {EndeEnd_ED, 7, &values.upperLimit},
        {Edit7, 8, &values.referenceSpeed},    {Edit8, 10, &values.maximumSpeed},
    };
    for (const auto& field : fields) {
        // fieldInteger shows the error box itself; stopAt only adds the status text.
        if (!fieldInteger(*field.field, number)) {
            stopAt(field.code);
            return;
        }
        *field.value = number;
    }
    const SharedSetupValues shared = host_.sharedSetupValues();
    // The relative speed is taken from the host's shared values, not from Edit14.
    if (!ReadInteger(shared.speedSetPoint, values.relativeSpeedPercent)) {
        showError(Texts::text(QStringLiteral("IntNeeded")), QStringLiteral("Error"));
        stopAt(41);
        return;
    }
    if (!SetupCodes::RelativeSpeedAllowed(values.relativeSpeedPercent)) {
        showError(Texts::text(QStringLiteral("SpeedRange")), QStringLiteral("Error"));
        stopAt(41);
        return;
    }
    const AxisType axis = axisType();
    // Items the program added for unmapped answers ("xx", an unknown time unit) have no code.
    const std::optional<std::int8_t> unit =
        SetupCodes::PositionUnitCode(axis, Einheit_CB->currentIndex());
    if (!unit) {
        showError(QStringLiteral("Die Anwendereinheit ist ungültig!\nBitte eine andere auswählen."),
                  QStringLiteral("Fehler"));
        stopAt(4);
        return;
    }
    const std::optional<std::int32_t> time = SetupCodes::TimeUnitCode(Gesch_CB->currentIndex());
    if (!time) {
        showError(
            QStringLiteral("Die Anwenderzeiteinheit ist ungültig!\nBitte eine andere auswählen."),
            QStringLiteral("Fehler"));
        stopAt(5);
        return;
    }
    // Past this point every value is valid; the rest are copied from the shared values and the
    // tab's own state.
    values.axisType = SetupCodes::AxisCode(axis);
    values.positionUnit = *unit;
    values.timeUnit = *time;
    values.speedP = shared.speedP;
    values.speedI = shared.speedI;
    values.positionP = shared.positionP;
    values.positionI = shared.positionI;
    values.externalInputs = externalInputs;
    values.externalOutputs = externalOutputs;
    values.operatingMode = selectedOperatingMode();
    // The combo index plus one is the telegram number the drive uses, as applyUpload's reverse
    // mapping shows.
    values.telegram = Telegramm_CB->currentIndex() + 1;

    std::vector<ParameterWrite> sequence = SetupDownloadSequence(values);
    if (!SetupCodes::AxisFromText(Achsart_CB->currentText())) {
        // An axis type the drive answered with an unknown code is not written back.
        std::erase_if(sequence, [](const ParameterWrite& write) { return write.code == 1; });
    }
    // Further writes come from the file opened last and follow the download sequence in the same
    // locked run.
    const std::vector<ParameterWrite> additional = ReadAdditionalValues(host_.lastOpenedFileName());
    WaitCursor wait;
    // The button stays disabled while the download runs and is enabled again whether or not the
    // operation ran.
    Write_Btn->setEnabled(false);
    runAccesses([this, &sequence, &additional] {
        // No exchange of another thread comes between the writes of the download.
        const CriticalSectionLock lock = link_.hold();
        DownloadSetupParameters(access_, sequence, additional);
    });
    Write_Btn->setEnabled(true);
}

// Reads every setup parameter, shows the answers, and then locks the fields a read fixes.
void ParameterTab::Read_BtnClick() {
    UploadedSetup setup;
    int result = 0;
    bool ran = false;
    {
        // The inner block ends the wait cursor before applyUpload may show the telegram warning
        // box.
        WaitCursor wait;
        Read_Btn->setEnabled(false);
        ran = runAccesses(
            [this, &setup, &result] { result = UploadSetupParameters(access_, setup); });
    }
    // If the operation did not run, the widgets keep what they showed and only the button comes
    // back.
    if (!ran) {
        Read_Btn->setEnabled(true);
        return;
    }
    showUpload(setup, result);
    if (result == kTransactionCancelled) {
        access_.showStatus(Texts::text(QStringLiteral("Stop")));
    }
    QFont font = Read_Btn->font();
    // The read button's bold font is cleared once a read has run.
    font.setBold(false);
    Read_Btn->setFont(font);
    // The host is told before the fields are locked, with the combos already showing the uploaded
    // values.
    host_.setupParametersRead(*this);
    lockUploadedFields();
    Read_Btn->setEnabled(true);
}

void ParameterTab::lockUploadedFields() {
    // External set points are offered only with the second telegram.
    extSollwert_RBtn->setEnabled(Telegramm_CB->currentIndex() != 0);
    if (axisType() == AxisType::Rotary) {
        Label8->setEnabled(false);
        Weg_p_Um_ED->setEnabled(false);
        Label9->setVisible(false);
    }
    // The actual position field is disabled after each read, whatever the axis.
    Lageist_ED->setEnabled(false);
}

// ---- speed proposals ----------------------------------------------------------------------------

void ParameterTab::UpdateSpeedProposals() {
    // Proposals need the drive: without a connection, or with a gear or travel text that is not an
    // integer, the last proposal stays.
    if (!link_.connected()) {
        return;
    }
    int gear = 0;
    int travel = 0;
    if (!ReadInteger(Getriebeunters_ED->text(), gear) ||
        !ReadInteger(Weg_p_Um_ED->text(), travel)) {
        return;
    }
    std::int32_t outputLimit = 0;
    // Starts as not connected, so an operation that does not run also ends the update below.
    int result = DriveLink::kNotConnected;
    runAccesses([this, &outputLimit, &result] {
        result =
            access_.read(drive_parameter::kMotorParameters, kOutputLimitIndex, false, outputLimit);
    });
    if (result != 0) {
        return;
    }
    SpeedProposal::Axis axis;
    axis.type = axisType();
    axis.unitItem = Einheit_CB->currentIndex();
    axis.gearRatio = gear;
    axis.travel = travel;
    axis.timeUnit = Gesch_CB->currentText();
    // The output limit read from the drive is turned into a motor speed and then into an axis
    // speed in the chosen units; when none results, the previous proposal stays.
    const std::optional<float> possible =
        SpeedProposal::PossibleSpeed(SpeedProposal::MotorSpeed(outputLimit), axis);
    if (!possible) {
        return;
    }
    proposedSpeed_ = *possible;
    ShowSpeedProposals();
}

void ParameterTab::ShowSpeedProposals() {
    // Nothing is shown until UpdateSpeedProposals has stored a proposal.
    if (!proposedSpeed_) {
        return;
    }
    // The stored speed is labelled with the units selected now.
    const QString unit = Einheit_CB->currentText();
    const QString timeUnit = Gesch_CB->currentText();
    Vorsch1_Lab->setText(SpeedProposal::ReferenceText(*proposedSpeed_, unit, timeUnit));
    Vorsch2_Lab->setText(SpeedProposal::MaximumText(Texts::text(QStringLiteral("Vorsch2_Lab")),
                                                    *proposedSpeed_, unit, timeUnit));
}

// ---- single fields ----------------------------------------------------------------------------

void ParameterTab::Achsart_CBChange() {
    // An item with no known axis, such as the invalid-answer text, changes nothing and writes
    // nothing.
    const std::optional<AxisType> axis = SetupCodes::AxisFromText(Achsart_CB->currentText());
    if (!axis) {
        return;
    }
    showAxisType(*axis, SetupCodes::PositionUnitItems(*axis));
    // The refilled list waits for the user's choice; until then there is no position unit.
    Einheit_CB->setCurrentIndex(-1);
    SharedSetupValues shared = host_.sharedSetupValues();
    shared.positionUnit.clear();
    host_.setSharedSetupValues(shared);
    refreshTravelCaption();
    // The drive gets P1 only after the form matches the new axis.
    writeParameter(1, SetupCodes::AxisCode(*axis));
}

void ParameterTab::Einheit_CBChange() {
    SharedSetupValues shared = host_.sharedSetupValues();
    // The shared unit follows the text even when the item has no code, such as "xx"; only a coded
    // item is written to P4.
    shared.positionUnit = Einheit_CB->currentText();
    host_.setSharedSetupValues(shared);
    if (const auto code = SetupCodes::PositionUnitCode(axisType(), Einheit_CB->currentIndex())) {
        writeParameter(4, *code);
    }
    UpdateSpeedProposals();
}

void ParameterTab::Gesch_CBChange() {
    SharedSetupValues shared = host_.sharedSetupValues();
    shared.timeUnit = Gesch_CB->currentText();
    host_.setSharedSetupValues(shared);
    // An index without a code shows the error and writes nothing, but the proposals are still
    // refreshed.
    const std::optional<std::int32_t> code = SetupCodes::TimeUnitCode(Gesch_CB->currentIndex());
    if (!code) {
        showError(Texts::text(QStringLiteral("TimeUnit")), QStringLiteral("Error"));
    } else {
        writeParameter(5, *code);
    }
    UpdateSpeedProposals();
}

void ParameterTab::Telegramm_CBChange() {
    // Only the second item (index 1) allows external set points, as in lockUploadedFields.
    extSollwert_RBtn->setEnabled(Telegramm_CB->currentIndex() == 1);
    writeParameter(drive_parameter::kSlaveTelegram, Telegramm_CB->currentIndex() + 1);
}

void ParameterTab::Weg_p_Um_EDChange() {
    refreshTravelCaption();
}

void ParameterTab::Getriebeunters_EDChange() {
    refreshGearCaption();
}

void ParameterTab::Sollpos2_EDChange() {
    // The target position is shown followed by the shared position unit.
    Sollpospar_ED->setText(Sollpos2_ED->text() + host_.sharedSetupValues().positionUnit);
}

// Leave handlers follow one pattern: an integer text is written and, for travel and gear, the
// proposals are refreshed; a bad text only shows the error.
void ParameterTab::Weg_p_Um_EDExit() {
    int value = 0;
    if (fieldInteger(*Weg_p_Um_ED, value)) {
        writeParameter(2, value);
        UpdateSpeedProposals();
    }
}

void ParameterTab::Getriebeunters_EDExit() {
    int value = 0;
    if (fieldInteger(*Getriebeunters_ED, value)) {
        writeParameter(3, value);
        UpdateSpeedProposals();
    }
}

void ParameterTab::Edit7Exit() {
    int value = 0;
    if (!fieldInteger(*Edit7, value)) {
        return;
    }
    // The shared reference speed is updated before P8 is written.
    SharedSetupValues shared = host_.sharedSetupValues();
    shared.referenceSpeed = value;
    host_.setSharedSetupValues(shared);
    writeParameter(8, value);
}

void ParameterTab::Edit8Exit() {
    int value = 0;
    if (fieldInteger(*Edit8, value)) {
        writeParameter(10, value);
    }
}

void ParameterTab::Edit9Exit() {
    int value = 0;
    if (!fieldInteger(*Edit9, value)) {
        return;
    }
    // Traced: 127 shows the error, puts "3" in the field and writes nothing.
    if (value < kLowestNode || value > kHighestNode) {
        showError(Texts::text(QStringLiteral("IDtooBig")), QStringLiteral("Error"));
        Edit9->setText(QString::number(kLowestNode));
        return;
    }
    writeParameter(drive_parameter::kNodeNumber, value);
}

void ParameterTab::Lageist_EDExit() {
    int value = 0;
    if (fieldInteger(*Lageist_ED, value)) {
        writeParameter(drive_parameter::kActualPosition, value);
    }
}

void ParameterTab::Edit14Exit() {
    int percent = 0;
    if (!fieldInteger(*Edit14, percent)) {
        return;
    }
    if (!SetupCodes::RelativeSpeedAllowed(percent)) {
        showError(Texts::text(QStringLiteral("SpeedRange")), QStringLiteral("Error"));
        return;
    }
    // The text as typed is shared, while the drive receives the value RelativeSpeedForLeave
    // derives from the percentage.
    SharedSetupValues shared = host_.sharedSetupValues();
    shared.speedSetPoint = Edit14->text();
    host_.setSharedSetupValues(shared);
    writeParameter(drive_parameter::kRelativeSpeed, SetupCodes::RelativeSpeedForLeave(percent));
}

void ParameterTab::OperatingModeClick() {
    // The host always learns the mode; the drive is written only with a connection.
    ApplyOperatingMode();
    if (link_.connected()) {
        writeParameter(drive_parameter::kOperatingMode, selectedOperatingMode());
    }
}

void ParameterTab::ApplyOperatingMode() {
    host_.setExternalSetPointMode(selectedOperatingMode() == SetupCodes::kExternalSetPoints);
}

// ---- commands -----------------------------------------------------------------------------------

void ParameterTab::DefProfi_BtnClick() {
    // Loads the setup defaults after a Yes; any other answer does nothing.
    const DialogAnswer answer =
        dialogs_.messageBox(Texts::text(QStringLiteral("ParamDefault")), QString(),
                            MessageIcon::None, MessageButtons::YesNo);
    if (answer != DialogAnswer::Yes) {
        return;
    }
    // The status text comes before the operation starts; the result of runOperation is not looked
    // at.
    access_.showStatus(Texts::text("SetupDefaultsWriting"));
    // The command and its reset run whole off the window's thread: a Stop between them would
    // leave the command standing on the drive.
    host_.runOperation([this](BusOperation&) {
        DriveMemoryCommands::LoadDefaults(access_, DriveMemoryCommands::kSetupDefaults);
    });
}

void ParameterTab::ParameterSpeichernClick() {
    // Starts as NotReady; if the operation does not run, no message is shown at all.
    auto result = DriveMemoryCommands::SaveResult::NotReady;
    ParameterSpeichern->setEnabled(false);
    // The handshake polls the drive for up to about 1.6 s; it runs whole off the window's thread,
    // as a Stop between its writes would leave the save command standing.
    const bool ran = host_.runOperation(
        [this, &result](BusOperation&) { result = DriveMemoryCommands::SaveToMemory(access_); });
    ParameterSpeichern->setEnabled(true);
    if (!ran) {
        return;
    }
    switch (result) {
    case DriveMemoryCommands::SaveResult::NotReady:
        showError(Texts::text(QStringLiteral("NoSave1")), QStringLiteral("Error"));
        break;
    case DriveMemoryCommands::SaveResult::NotFinished:
        showError(Texts::text(QStringLiteral("NoSave2")), QStringLiteral("Error"));
        break;
    case DriveMemoryCommands::SaveResult::Saved:
        access_.showStatus(!Texts::english()
                               ? QStringLiteral("Daten wurden erfolgreich gespeichert...")
                               : QStringLiteral("Data were saved successfully..."));
        break;
    }
}

// Reads the target position only to get an answer telegram, then shows whether it reported a
// parameter error.
void ParameterTab::Button2Click() {
    WaitCursor wait;
    // Stays not connected when the operation does not run; then the fault box keeps its texts.
    int result = ParameterAccess::kNotConnected;
    PPO2 answer;
    runAccesses([this, &result, &answer] {
        // The answer shown is the read's own: no exchange of another thread comes in between.
        const CriticalSectionLock lock = link_.hold();
        std::int32_t target = 0;
        result = access_.read(drive_parameter::kTargetPosition, 0, false, target);
        // Copied while the lock is held, so this is the answer to the read above.
        answer = link_.received();
    });
    if (result != ParameterAccess::kNotConnected) {
        showParameterError(answer);
    }
}

void ParameterTab::showParameterError(const PPO2& answer) {
    const auto colour = [](QLabel* label, const QColor& c) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, c);
        label->setPalette(palette);
    };
    // The top four bits of PKE: for 0x7123 the identifier is 7 and Label3 shows 0x123, which is
    // 291.
    const int identifier = (static_cast<std::uint16_t>(answer.PKE) >> 12) & 0xF;
    if (identifier != kParameterErrorAnswer) {
        Label59->setText(QString());
        colour(Label47, QColor(0, 128, 0));
        Label47->setText(!Texts::english() ? QStringLiteral("kein Fehler!")
                                           : QStringLiteral("no Error!"));
        for (QLabel* label : {Label3, Label57, Label43}) {
            label->setText(QStringLiteral(" - "));
        }
        return;
    }
    // Only the low 16 bits of PWE2 are taken as the error number.
    const int errorNumber = static_cast<std::uint16_t>(answer.PWE2);
    colour(Label47, QColor(255, 0, 0));
    Label47->setText(Texts::text(QStringLiteral("Fehler")));
    colour(Label59, QColor(255, 0, 0));
    Label59->setText(Texts::text(QStringLiteral("Parameterfehler")));
    Label3->setText(QString::number(answer.PKE & 0x0FFF));
    // For a number without text, Label43 and Label57 keep whatever they showed before.
    if (const std::optional<QString> description = PkwErrorText(errorNumber, !Texts::english())) {
        Label43->setText(QString::number(errorNumber));
        Label57->setText(*description);
    }
}

// ---- helpers ------------------------------------------------------------------------------------

AxisType ParameterTab::axisType() const {
    // Any text that names no axis counts as linear.
    return SetupCodes::AxisFromText(Achsart_CB->currentText()).value_or(AxisType::Linear);
}

void ParameterTab::showAxisType(AxisType axis, const QStringList& units) {
    // A rotary axis disables the travel field and its caption and hides Label9; a linear one shows
    // them again.
    const bool linear = axis == AxisType::Linear;
    Label8->setEnabled(linear);
    Weg_p_Um_ED->setEnabled(linear);
    Label9->setVisible(linear);
    Einheit_CB->clear();
    // Filling the emptied combo selects its first item.
    Einheit_CB->addItems(units);
}

void ParameterTab::refreshTravelCaption() {
    int travel = 0;
    // Traced: 22000 gives "2.2mm/" followed by the translated Label9 text; a non-integer text
    // leaves the caption as it was.
    if (ReadInteger(Weg_p_Um_ED->text(), travel)) {
        Label9->setText(TenThousandths(travel) + QStringLiteral("mm/") +
                        Texts::text(QStringLiteral("Label9")));
    }
}

void ParameterTab::refreshGearCaption() {
    int gear = 0;
    if (ReadInteger(Getriebeunters_ED->text(), gear)) {
        // Traced: 63000 shows the Label11 text followed by "6.3".
        Label11->setText(Texts::text(QStringLiteral("Label11")) + TenThousandths(gear));
    }
}

std::int32_t ParameterTab::selectedOperatingMode() const {
    // Positioning wins, then external set points; with neither checked the mode is speed control.
    if (Pos_RBtn->isChecked()) {
        return SetupCodes::kPositioning;
    }
    if (extSollwert_RBtn->isChecked()) {
        return SetupCodes::kExternalSetPoints;
    }
    return SetupCodes::kSpeedControl;
}

bool ParameterTab::fieldInteger(const QLineEdit& field, int& value) {
    // On a bad text the error box is shown and value is left as ReadInteger left it.
    if (ReadInteger(field.text(), value)) {
        return true;
    }
    showError(Texts::text(QStringLiteral("IntNeeded")), QStringLiteral("Error"));
    return false;
}

void ParameterTab::showError(const QString& text, const QString& caption) {
    dialogs_.messageBox(text, caption, MessageIcon::Stop, MessageButtons::Ok);
}

void ParameterTab::writeParameter(int code, std::int32_t value) {
    // The result of the write is not checked here.
    access_.write(code, value);
}
