#include "MotorParameterTab.h"

#include "BusOperations.h"
#include "DialogService.h"
#include "DriveLink.h"
#include "FileFilter.h"
#include "FormHelpers.h"
#include "MotorParameterFile.h"
#include "MotorParameterSet.h"
#include "StoredSettings.h"
#include "Texts.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <array>
#include <numeric>

namespace {

// The captions beside the edits, in table order, as the form was designed (display only; the
// table's stems name the parameters).
constexpr std::array<const char*, MotorParameterTable::kEntryCount> kCaptions = {
    "_pole_pairs", "_Ka_",         "_uref_strart",  "_Kp_crt",       "_sh_P_crt",
    "_Ki_crt",     "_sh_I_crt",    "_sat_out_crtd", "_sat_out_crtq", "_Kp_spd",
    "_sh_P_spd",   "_Ki_spd",      "_sh_i_spd",     "_sat_out_spd",  "_sat_int_spd",
    "_Kd_pos",     "_shD_pos",     "_Kp_pos",       "_sh_P_pos",     "_Ki_pos",
    "_sh_I_pos",   "_sat_out_pos", "_sat_int_pos",  "_Kdf_pos",      "_k_nut",
    "_a_nut",      "K1",           "FET_prot_PT",   "Cal_spd",       "max-temp",
    "pos_tol",     "spd_tol",      "MTTol",
};

// What an edit shows for a value the drive or the file did not give.
const QString kMissingValue = QStringLiteral("Error!");
constexpr int kEditWidth = 65;
constexpr int kRowsPerColumn = 17;

QString BuiltInText(const char* german, const char* english) {
    return Texts::english() ? QString::fromUtf8(english) : QString::fromUtf8(german);
}

} // namespace

MotorParameterTab::MotorParameterTab(DriveLink& link, DialogService& dialogs,
                                     std::int32_t& accessFlag, BusOperations& operations,
                                     QWidget* parent)
    : RetranslatingWindow<QWidget>(parent), link_(link), dialogs_(dialogs), accessFlag_(accessFlag),
      operations_(operations) {
    table_.fill();
    buildForm();
    connectHandlers();
    retranslate();
    applyAccess();
    for (QWidget* control : writingControls()) {
        control->installEventFilter(this);
    }
}

void MotorParameterTab::buildForm() {
    Motor_GrB = NamedControl<QGroupBox>(this, "Motor_GrB");
    auto* grid = new QGridLayout(Motor_GrB);
    grid->setVerticalSpacing(2);
    int position = 0;
    for (const MotorParameter& entry : table_.entries()) {
        auto* caption = new QLabel(Motor_GrB);
        auto* edit = new QLineEdit(Motor_GrB);
        edit->setObjectName(entry.stem + QStringLiteral("_ED"));
        edit->setFixedWidth(kEditWidth);
        const int row = position % kRowsPerColumn;
        const int column = 2 * (position / kRowsPerColumn);
        grid->addWidget(caption, row, column);
        grid->addWidget(edit, row, column + 1);
        captions_.push_back(caption);
        edits_.push_back(edit);
        ++position;
    }

    GetMotVal_Btn = NamedControl<QPushButton>(this, "GetMotVal_Btn");
    SetMotVal_Btn = NamedControl<QPushButton>(this, "SetMotVal_Btn");
    MotParam_PBr = NamedControl<QProgressBar>(this, "MotParam_PBr");
    // One step per table entry.
    MotParam_PBr->setRange(0, MotorParameterTable::kEntryCount - 1);
    MotParam_PBr->setValue(0);
    MotParam_PBr->setTextVisible(false);

    MotFile_GrB = NamedControl<QGroupBox>(this, "MotFile_GrB");
    SaveMot_Btn = NamedControl<QPushButton>(MotFile_GrB, "SaveMot_Btn");
    OpenMot_Btn = NamedControl<QPushButton>(MotFile_GrB, "OpenMot_Btn");
    auto* fileLayout = new QHBoxLayout(MotFile_GrB);
    fileLayout->addWidget(SaveMot_Btn);
    fileLayout->addWidget(OpenMot_Btn);

    ReferenzierenMot_Pnl = NamedControl<QGroupBox>(this, "ReferenzierenMot_Pnl");
    StartRefMot_Btn = NamedControl<QPushButton>(ReferenzierenMot_Pnl, "StartRefMot_Btn");
    RefSpeicher_Btn = NamedControl<QPushButton>(ReferenzierenMot_Pnl, "RefSpeicher_Btn");
    auto* referenceLayout = new QHBoxLayout(ReferenzierenMot_Pnl);
    referenceLayout->addWidget(StartRefMot_Btn);
    referenceLayout->addWidget(RefSpeicher_Btn);

    Factory_GrB = NamedControl<QGroupBox>(this, "Factory_GrB");
    Button5 = NamedControl<QPushButton>(Factory_GrB, "Button5");
    BitBtn1 = NamedControl<QPushButton>(Factory_GrB, "BitBtn1");
    auto* factoryLayout = new QHBoxLayout(Factory_GrB);
    factoryLayout->addWidget(Button5);
    factoryLayout->addWidget(BitBtn1);

    Button4 = NamedControl<QPushButton>(this, "Button4");
    DefMotor_Btn = NamedControl<QPushButton>(this, "DefMotor_Btn");
    DefMotor_Btn->setEnabled(false);

    auto* transfer = new QHBoxLayout;
    transfer->addWidget(GetMotVal_Btn);
    transfer->addWidget(SetMotVal_Btn);
    auto* side = new QVBoxLayout;
    side->addLayout(transfer);
    side->addWidget(MotParam_PBr);
    side->addWidget(MotFile_GrB);
    side->addWidget(ReferenzierenMot_Pnl);
    side->addWidget(Factory_GrB);
    side->addWidget(Button4);
    side->addWidget(DefMotor_Btn);
    side->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Motor_GrB);
    layout->addLayout(side);
}

void MotorParameterTab::connectHandlers() {
    const std::pair<QPushButton*, void (MotorParameterTab::*)()> buttons[] = {
        {GetMotVal_Btn, &MotorParameterTab::GetMotVal_BtnClick},
        {SetMotVal_Btn, &MotorParameterTab::SetMotVal_BtnClick},
        {SaveMot_Btn, &MotorParameterTab::SaveMot_BtnClick},
        {OpenMot_Btn, &MotorParameterTab::OpenMot_BtnClick},
        {StartRefMot_Btn, &MotorParameterTab::StartRefMot_BtnClick},
        {RefSpeicher_Btn, &MotorParameterTab::RefSpeicher_BtnClick},
        {Button5, &MotorParameterTab::Button5Click},
        {BitBtn1, &MotorParameterTab::BitBtn1Click},
        {Button4, &MotorParameterTab::RefPasswort_VOTR_BtnClick},
    };
    for (const auto& [button, handler] : buttons) {
        connect(button, &QPushButton::clicked, this, handler);
    }
}

void MotorParameterTab::retranslate() {
    Motor_GrB->setTitle(MainText("Motorparameter"));
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        captions_[i]->setText(MainText(kCaptions[i]));
    }
    GetMotVal_Btn->setText(MainText("Lesen"));
    SetMotVal_Btn->setText(MainText("Schreiben"));
    MotFile_GrB->setTitle(MainText("Datei Motorparameter"));
    SaveMot_Btn->setText(MainText("Speichern"));
    OpenMot_Btn->setText(MainText("Öffnen"));
    ReferenzierenMot_Pnl->setTitle(MainText("Motor Referenzieren"));
    StartRefMot_Btn->setText(MainText("Start"));
    RefSpeicher_Btn->setText(MainText("Speichern"));
    Factory_GrB->setTitle(MainText("VOTR Fabrikeinstellung"));
    Button5->setText(MainText("Setzen"));
    BitBtn1->setText(MainText("Reset EEPROM"));
    Button4->setText(MainText("Password"));
    DefMotor_Btn->setText(MainText("Reset"));
}

void MotorParameterTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyAccess();
}

std::vector<QWidget*> MotorParameterTab::writingControls() const {
    // The factory setting, the erase of the memory and the access code write to the drive as
    // well; locked, the tab only reads.
    return {SetMotVal_Btn, RefSpeicher_Btn, StartRefMot_Btn, Button5, BitBtn1, Button4};
}

void MotorParameterTab::applyAccess() {
    const bool unlocked = accessFlag_ != 0;
    for (QWidget* control : writingControls()) {
        control->setEnabled(unlocked);
    }
    ReferenzierenMot_Pnl->setVisible(unlocked);
}

bool MotorParameterTab::eventFilter(QObject* watched, QEvent* event) {
    // The window enables all its controls after a connection or a bus operation; while locked,
    // the writing ones stay off.
    if (event->type() == QEvent::EnabledChange && accessFlag_ == 0) {
        auto* control = static_cast<QWidget*>(watched);
        if (control->isEnabled()) {
            control->setEnabled(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

QLineEdit* MotorParameterTab::edit(const QString& stem) const {
    for (QLineEdit* edit : edits_) {
        if (edit->objectName() == stem + QStringLiteral("_ED")) {
            return edit;
        }
    }
    return nullptr;
}

std::vector<QString> MotorParameterTab::editTexts() const {
    std::vector<QString> texts;
    texts.reserve(edits_.size());
    for (const QLineEdit* edit : edits_) {
        texts.push_back(edit->text());
    }
    return texts;
}

void MotorParameterTab::setBusy(bool busy) {
    if (busy) {
        // Disabling the focused button hands the focus on, possibly to "Reset", where a stray
        // Enter would reset the motor; it goes back where the user had it.
        focusBefore_ = QApplication::focusWidget();
    }
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control != DefMotor_Btn && qobject_cast<QGroupBox*>(control) == nullptr) {
            control->setEnabled(!busy);
        }
    }
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
        MotParam_PBr->setValue(0);
        applyAccess();
        if (focusBefore_ && focusBefore_->isEnabled()) {
            focusBefore_->setFocus();
        }
    }
}

void MotorParameterTab::showError(const QString& text, const QString& caption) {
    dialogs_.messageBox(text, caption, MessageIcon::Stop, MessageButtons::Ok);
}

void MotorParameterTab::reportInvalidEntry(int entry) {
    const MotorParameter& parameter = table_.entries()[static_cast<std::size_t>(entry)];
    showError(Texts::text("IntNeeded") + QStringLiteral(" (") + parameter.stem + QLatin1Char(')'),
              QStringLiteral("Error"));
    edits_[static_cast<std::size_t>(entry)]->setFocus();
}

void MotorParameterTab::reportWrite(const MotorParameterSet::WriteOutcome& outcome) {
    // The account of the other transfers: how many went through, and which did not.
    const auto stems = [this](auto first, auto last) {
        QStringList names;
        for (auto entry = first; entry != last; ++entry) {
            names << table_.entries()[static_cast<std::size_t>(*entry)].stem;
        }
        return names.join(QStringLiteral(", "));
    };
    const int sent = outcome.stoppedAt.value_or(MotorParameterTable::kEntryCount);
    const QString written = QString::number(sent - static_cast<int>(outcome.failedEntries.size()));
    QStringList account{Texts::text(outcome.stoppedAt ? "Stop" : "Finish") + QStringLiteral(": ") +
                        written + QLatin1Char(' ') + Texts::text("ListWritten")};
    if (!outcome.failedEntries.empty()) {
        account << Texts::text("ListFailed") + QLatin1Char(' ') +
                       stems(outcome.failedEntries.begin(), outcome.failedEntries.end());
    }
    if (outcome.stoppedAt) {
        std::vector<int> unsent(static_cast<std::size_t>(MotorParameterTable::kEntryCount - sent));
        std::iota(unsent.begin(), unsent.end(), sent);
        account << Texts::text("ListNotSent") + QLatin1Char(' ') +
                       stems(unsent.begin(), unsent.end());
    }
    dialogs_.messageBox(account.join(QStringLiteral("; ")), MainText("Motorparameter"),
                        MessageIcon::Information, MessageButtons::Ok);
}

void MotorParameterTab::showProgress(int position) {
    // The run's last report reaches the window before the run's end does.
    QMetaObject::invokeMethod(
        MotParam_PBr, [bar = MotParam_PBr, position] { bar->setValue(position); },
        Qt::QueuedConnection);
}

// ---- the password and the access code ---------------------------------------------------------

void MotorParameterTab::Pass_BtnClick() {
    const bool english = Texts::english();
    const QString entry = dialogs_.passwordBox(
        english ? QStringLiteral("Passwordentry") : QStringLiteral("Passworteingabe"),
        english ? QStringLiteral("Password:") : QStringLiteral("Passwort:"), QString());
    if (entry.isEmpty()) {
        return;
    }
    StoredSettings settings;
    if (!settings.servicePasswordMatches(entry)) {
        accessFlag_ = 0;
        applyAccess();
        showError(Texts::text("falsePass"), QStringLiteral("Error!"));
        return;
    }
    settings.setPassword(1);
    settings.flush();
    accessFlag_ = 1;
    applyAccess();
    MotorParameterSet::WriteAccessCode(link_, settings.accessCode(), false);
    emit accessGranted();
}

void MotorParameterTab::RefPasswort_VOTR_BtnClick() {
    if (accessFlag_ == 0) {
        return;
    }
    const WaitCursor wait;
    MotorParameterSet::WriteAccessCode(link_, StoredSettings().accessCode(), true);
}

// ---- the set ----------------------------------------------------------------------------------

void MotorParameterTab::GetMotVal_BtnClick() {
    if (!link_.connected()) {
        return;
    }
    setBusy(true);
    std::vector<std::optional<std::int32_t>> values;
    operations_.run(MotorParameterTable::kEntryCount, [this, &values](BusOperation& operation) {
        values = MotorParameterSet::Read(
            link_, table_,
            [this, &operation](int position) {
                operation.report(position);
                showProgress(position);
            },
            [&operation] { return operation.stopRequested(); });
    });
    // A stopped read leaves the edits as they were: they show a whole set, never half of two.
    if (values.size() == edits_.size()) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            edits_[i]->setText(values[i] ? QString::number(*values[i]) : kMissingValue);
        }
    }
    setBusy(false);
}

void MotorParameterTab::SetMotVal_BtnClick() {
    if (accessFlag_ == 0 || !link_.connected()) {
        return;
    }
    setBusy(true);
    const std::vector<QString> texts = editTexts();
    MotorParameterSet::WriteOutcome outcome;
    operations_.run(MotorParameterTable::kEntryCount,
                    [this, &texts, &outcome](BusOperation& operation) {
                        outcome = MotorParameterSet::Write(
                            link_, table_, texts,
                            [this, &operation](int position) {
                                operation.report(position);
                                showProgress(position);
                            },
                            [&operation] { return operation.stopRequested(); });
                    });
    setBusy(false);
    if (outcome.invalidEntry) {
        reportInvalidEntry(*outcome.invalidEntry);
    } else if (!outcome.failedEntries.empty() || outcome.stoppedAt) {
        reportWrite(outcome);
    }
}

// ---- files ------------------------------------------------------------------------------------

void MotorParameterTab::SaveMot_BtnClick() {
    FileDialogRequest request;
    request.filter = QStringLiteral("Trelvik Motor-Parameter (*.mot)|*.mot|alle Dateien (*.*)|*.*");
    request.defaultSuffix = QString::fromLatin1(MotorParameterFile::kExtension);
    const std::optional<QString> chosen = dialogs_.saveFile(request);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    const QString path =
        WithFileExtension(*chosen, QString::fromLatin1(MotorParameterFile::kExtension));
    const MotorParameterFile::SaveOutcome outcome =
        MotorParameterFile::Save(path, table_, editTexts());
    if (outcome.invalidEntry) {
        reportInvalidEntry(*outcome.invalidEntry);
    } else if (!outcome.saved) {
        showError(BuiltInText("Die Datei konnte nicht geschrieben werden: ",
                              "The file could not be written: ") +
                      outcome.error,
                  QStringLiteral("Error"));
    }
}

void MotorParameterTab::OpenMot_BtnClick() {
    FileDialogRequest request;
    request.filter = QStringLiteral("MotorParameter-Datei (*.mot)|*.mot|Alle Dateien (*.*)|*.*");
    const std::optional<QString> chosen = dialogs_.openFile(request);
    if (!chosen) {
        return;
    }
    if (!chosen->contains(QStringLiteral(".mot"))) {
        showError(Texts::text("OnlyOpenmot"), QStringLiteral("Error"));
        return;
    }
    const MotorParameterFile::Loaded loaded = MotorParameterFile::Load(*chosen, table_);
    switch (loaded.status) {
    case MotorParameterFile::LoadStatus::Unreadable:
        showError(
            BuiltInText("Die Datei kann nicht gelesen werden: ", "The file cannot be read: ") +
                *chosen,
            QStringLiteral("Error"));
        return;
    case MotorParameterFile::LoadStatus::NotMotorFile:
        showError(Texts::text("OnlyOpenmot"), QStringLiteral("Error"));
        return;
    case MotorParameterFile::LoadStatus::Loaded:
        break;
    }
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        edits_[i]->setText(loaded.texts[i].value_or(kMissingValue));
    }
}

// ---- commands ---------------------------------------------------------------------------------

void MotorParameterTab::StartRefMot_BtnClick() {
    if (accessFlag_ == 0) {
        return;
    }
    const WaitCursor wait;
    MotorParameterSet::Reference(link_, MotorParameterSet::kStartReferencing);
}

void MotorParameterTab::RefSpeicher_BtnClick() {
    if (accessFlag_ == 0) {
        return;
    }
    const WaitCursor wait;
    MotorParameterSet::Reference(link_, MotorParameterSet::kStoreReference);
}

void MotorParameterTab::Button5Click() {
    if (accessFlag_ == 0) {
        return;
    }
    const WaitCursor wait;
    MotorParameterSet::RestoreFactorySetting(link_);
}

void MotorParameterTab::BitBtn1Click() {
    if (accessFlag_ == 0) {
        return;
    }
    const WaitCursor wait;
    MotorParameterSet::ResetEeprom(link_);
}
