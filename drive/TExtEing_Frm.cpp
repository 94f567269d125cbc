/*
 * Dialog that edits the four input bytes held by the program; each input has a function list and
 * an "inv" check box. On each show the controls are loaded from the bytes. OK and Apply store the
 * controls back into the caller's array and write all four bytes to the drive off the window's
 * thread. Cancel restores nothing, because the bytes change only when written. While writing_ is
 * set, reject waits.
 */
#include "TExtEing_Frm.h"

#include "DriveLink.h"
#include "FormHelpers.h"
#include "OffUiThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// The drive's input function parameter; index k is input k.
constexpr int kInputFunctions = 31;

// The input functions by number.
constexpr const char* kFunctions[] = {
    "0 ---- keine Funktion ----",
    "1 STW.0 setzen; AUS 1",
    "2 STW.1 setzen; AUS 2",
    "3 STW.2 setzen; AUS 3",
    "4 STW.3 setzen; Betrieb freigeben",
    "5 STW.4 setzen; Stop",
    "6 STW.5 setzen; Zwischenhalt",
    "7 STW.6 setzen; Fahrauftrag aktivieren",
    "8 STW.7 setzen; Stoerung Quitieren",
    "9 STW.8 setzen; + Tippen",
    "10 STW.9 setzen; - Tippen",
    "11 STW.10 setzen; Fuehrung",
    "12 STW.11setzen, Referenzieren",
    "13 STW.12 nicht benutzt",
    "14 STW.13 nicht benutzt",
    "15 STW.14 nicht benutzt",
    "16 STW.15 Haltebremse oeffnen",
    "17 Referenzpunkt setzen + s. P33 Subindex 5",
    "18 Unterer Software Endschalter setzen",
    "19 Oberer Software Endschalter setzen",
    "20 unterer ext Endschalter ueberfahren,",
    "21 oberer ext Endschalter ueberfahren,",
    "22 ZSW.14 setzen",
};

QString Text(const char* german) {
    return QCoreApplication::translate("TExtEing_Frm", german);
}

} // namespace

TExtEing_Frm::TExtEing_Frm(DriveLink& link, std::array<std::uint8_t, kInputs>& inputs,
                           QWidget* parent)
    : RetranslatingWindow<QDialog>(parent), link_(link), inputs_(inputs) {
    setObjectName(QStringLiteral("ExtEing_Frm"));
    ExtEing_GrB = new QGroupBox(this);
    ExtEing_GrB->setObjectName(QStringLiteral("ExtEing_GrB"));
    auto* grid = new QGridLayout(ExtEing_GrB);
    inv_Lab = new QLabel(ExtEing_GrB);
    inv_Lab->setObjectName(QStringLiteral("inv_Lab"));
    grid->addWidget(inv_Lab, 0, 2, Qt::AlignHCenter);
    for (int k = 0; k < kInputs; ++k) {
        const QString number = QString::number(k + 1);
        Eingang_Lab[k] = new QLabel(ExtEing_GrB);
        Eingang_Lab[k]->setObjectName(QStringLiteral("Eingang%1_Lab").arg(number));
        ExtEing_CB[k] = new QComboBox(ExtEing_GrB);
        ExtEing_CB[k]->setObjectName(QStringLiteral("ExtEing%1_CB").arg(number));
        ExtEing_CB[k]->addItems(FunctionItems());
        inv_CB[k] = new QCheckBox(ExtEing_GrB);
        inv_CB[k]->setObjectName(QStringLiteral("inv%1_CB").arg(number));
        grid->addWidget(Eingang_Lab[k], k + 1, 0);
        grid->addWidget(ExtEing_CB[k], k + 1, 1);
        grid->addWidget(inv_CB[k], k + 1, 2, Qt::AlignHCenter);
        // Only the user's changes make something to apply.
        connect(ExtEing_CB[k], &QComboBox::activated, this,
                [this] { Apply_Btn->setEnabled(true); });
        connect(inv_CB[k], &QCheckBox::clicked, this, [this] { Apply_Btn->setEnabled(true); });
    }
    const DialogButtons buttons = LayOutWithDialogButtons(this, ExtEing_GrB);
    OK_Btn = buttons.ok;
    Cancel_Btn = buttons.cancel;
    Apply_Btn = buttons.apply;

    connect(OK_Btn, &QPushButton::clicked, this, &TExtEing_Frm::OK_BtnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &TExtEing_Frm::reject);
    connect(Apply_Btn, &QPushButton::clicked, this, &TExtEing_Frm::Apply_BtnClick);
    retranslate();
}

QStringList TExtEing_Frm::FunctionItems() {
    QStringList items;
    for (const char* item : kFunctions) {
        items << Text(item);
    }
    return items;
}

void TExtEing_Frm::retranslate() {
    setWindowTitle(Text("Ext. Eingänge"));
    ExtEing_GrB->setTitle(Text("Ext. Eingänge"));
    const char* inputs[kInputs] = {"Eingang1", "Eingang2", "Eingang3", "Eingang4"};
    for (int k = 0; k < kInputs; ++k) {
        Eingang_Lab[k]->setText(Text(inputs[k]));
    }
    inv_Lab->setText(Text("inv"));
    const QStringList items = FunctionItems();
    // setItemText keeps each box's current index, which clearing and refilling the list would
    // lose.
    for (QComboBox* combo : ExtEing_CB) {
        for (int i = 0; i < items.size(); ++i) {
            combo->setItemText(i, items[i]);
        }
    }
    OK_Btn->setText(QStringLiteral("OK"));
    Cancel_Btn->setText(Text("Abbrechen"));
    Apply_Btn->setText(Text("Übernehmen"));
}

void TExtEing_Frm::showEvent(QShowEvent* event) {
    // Reloading at every show drops the choices of a window closed without OK or Apply.
    retranslate();
    showInputs();
    QDialog::showEvent(event);
}

void TExtEing_Frm::showInputs() {
    for (int k = 0; k < kInputs; ++k) {
        const std::uint8_t input = inputs_[k];
        inv_CB[k]->setChecked((input & kInverted) != 0);
        // ~kInverted & 0xFF leaves bits 0-6: byte 0x85 checks "inv" and selects function 5.
        ExtEing_CB[k]->setCurrentIndex(input & ~kInverted & 0xFF);
    }
    Apply_Btn->setEnabled(false);
}

void TExtEing_Frm::writeInputs() {
    for (int k = 0; k < kInputs; ++k) {
        const int function = ExtEing_CB[k]->currentIndex();
        // A function number the list does not know stays as the drive reported it.
        const int number = function >= 0 ? function : inputs_[k] & ~kInverted & 0xFF;
        inputs_[k] = static_cast<std::uint8_t>(number | (inv_CB[k]->isChecked() ? kInverted : 0));
    }
    // The writes run off the window's thread; the window answers meanwhile with its controls off.
    writing_ = true;
    // The group box covers every input's controls. The earlier enabled states are saved, so each
    // control comes back as it was, on or off.
    const std::array<QWidget*, 4> controls = {ExtEing_GrB, OK_Btn, Cancel_Btn, Apply_Btn};
    std::array<bool, 4> enabled{};
    for (std::size_t n = 0; n < controls.size(); ++n) {
        enabled[n] = controls[n]->isEnabled();
        controls[n]->setEnabled(false);
    }
    const QScopeGuard restore([&] {
        for (std::size_t n = 0; n < controls.size(); ++n) {
            controls[n]->setEnabled(enabled[n]);
        }
        writing_ = false;
    });
    // A copy, so the writes use the bytes as they were stored at the click.
    const std::array<std::uint8_t, kInputs> inputs = inputs_;
    RunOffUiThread([this, &inputs] {
        for (int k = 0; k < kInputs; ++k) {
            link_.writeElement(kInputFunctions, k + 1, inputs[k]);
        }
    });
}

void TExtEing_Frm::reject() {
    // Escape and the window's close wait until the writes have ended.
    if (!writing_) {
        QDialog::reject();
    }
}

void TExtEing_Frm::OK_BtnClick() {
    writeInputs();
    // accept runs only after writeInputs has returned.
    accept();
}

void TExtEing_Frm::Apply_BtnClick() {
    writeInputs();
    // Apply goes off again only after the writes have returned.
    Apply_Btn->setEnabled(false);
}
