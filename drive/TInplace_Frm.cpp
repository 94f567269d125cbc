/*
 * Modal dialog that edits one block's mode value. setCell loads the cell's row, column and mode
 * and checks the matching button in each of the three groups. Each click then rewrites only its
 * own group's bits of mode_ through the block_mode functions. The label under the groups shows
 * block_mode::LabelText of mode_ after loading and after every click. OK and Abbrechen only accept
 * or reject; neither one changes mode_.
 */
#include "TInplace_Frm.h"

#include "BlockTable.h"
#include "FormHelpers.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {

QString InplaceText(const char* german) {
    return QCoreApplication::translate("TInplace_Frm", german);
}

// Reparents the buttons into the group box. Radio buttons with the same parent exclude each other,
// so each group gets its own one-of choice.
QGroupBox* Group(QWidget* parent, const char* name, std::initializer_list<QRadioButton*> items) {
    auto* group = NamedControl<QGroupBox>(parent, name);
    auto* layout = new QVBoxLayout(group);
    for (QRadioButton* item : items) {
        item->setParent(group);
        layout->addWidget(item);
    }
    return group;
}

} // namespace

TInplace_Frm::TInplace_Frm(QWidget* parent) : RetranslatingWindow<QDialog>(parent) {
    setObjectName(QStringLiteral("Inplace_Frm"));
    // Made without a parent; Group gives each button its group box as parent.
    Geschwindigkeit_RBtn = NamedControl<QRadioButton>(nullptr, "Geschwindigkeit_RBtn");
    AbsolutePosition_RBtn = NamedControl<QRadioButton>(nullptr, "AbsolutePosition_RBtn");
    RelativePosition_RBtn = NamedControl<QRadioButton>(nullptr, "RelativePosition_RBtn");
    Regler_GrB = Group(this, "Regler_GrB",
                       {Geschwindigkeit_RBtn, AbsolutePosition_RBtn, RelativePosition_RBtn});
    ZeitNachAuftrag_RBtn = NamedControl<QRadioButton>(nullptr, "ZeitNachAuftrag_RBtn");
    ZeitGesamt_RBtn = NamedControl<QRadioButton>(nullptr, "ZeitGesamt_RBtn");
    Zeit_GrB = Group(this, "Zeit_GrB", {ZeitNachAuftrag_RBtn, ZeitGesamt_RBtn});
    Fortfahren_RBtn = NamedControl<QRadioButton>(nullptr, "Fortfahren_RBtn");
    Stoppen_RBtn = NamedControl<QRadioButton>(nullptr, "Stoppen_RBtn");
    Fahrdaten_GrB = Group(this, "Fahrdaten_GrB", {Fortfahren_RBtn, Stoppen_RBtn});
    Mode_Lab = NamedControl<QLabel>(this, "Mode_Lab");
    OK_Btn = NamedControl<QPushButton>(this, "OK_Btn");
    Abbrechen_Btn = NamedControl<QPushButton>(this, "Abbrechen_Btn");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK_Btn);
    buttons->addWidget(Abbrechen_Btn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Regler_GrB);
    layout->addWidget(Zeit_GrB);
    layout->addWidget(Fahrdaten_GrB);
    layout->addWidget(Mode_Lab);
    layout->addLayout(buttons);

    // A click sets the bits of its own group only: the other groups may show a reading of the
    // mode (bits 0 and 1 both set show as "absolute Position") that must not be written back.
    const auto onClick = [this](QRadioButton* item, std::function<std::int32_t(std::int32_t)> set) {
        connect(item, &QRadioButton::clicked, this, [this, set = std::move(set)] {
            mode_ = set(mode_);
            showMode();
        });
    };
    using block_mode::Controller;
    // Each button is paired with the controller it writes into mode_ when clicked.
    const std::pair<QRadioButton*, Controller> controllers[] = {
        {Geschwindigkeit_RBtn, Controller::Speed},
        {AbsolutePosition_RBtn, Controller::AbsolutePosition},
        {RelativePosition_RBtn, Controller::RelativePosition}};
    for (const auto& entry : controllers) {
        const Controller controller = entry.second;
        onClick(entry.first, [controller](std::int32_t mode) {
            return block_mode::WithController(mode, controller);
        });
    }
    // false wires the first button of each pair and true the second. ZeitNachAuftrag and
    // Fortfahren clear their bit; ZeitGesamt and Stoppen set it.
    for (const bool on : {false, true}) {
        onClick(on ? ZeitGesamt_RBtn : ZeitNachAuftrag_RBtn,
                [on](std::int32_t mode) { return block_mode::WithWholeTaskTime(mode, on); });
        onClick(on ? Stoppen_RBtn : Fortfahren_RBtn,
                [on](std::int32_t mode) { return block_mode::WithStopAfterBlock(mode, on); });
    }
    connect(OK_Btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Abbrechen_Btn, &QPushButton::clicked, this, &QDialog::reject);
    OK_Btn->setDefault(true);
    setModal(true);
    retranslate();
    showMode();
}

// setChecked emits no clicked, so loading the cell leaves mode_ exactly as given, even where the
// buttons show only a reading of it.
void TInplace_Frm::setCell(int row, int column, std::int32_t mode) {
    row_ = row;
    column_ = column;
    mode_ = mode;
    switch (block_mode::ControllerOf(mode)) {
    case block_mode::Controller::AbsolutePosition:
        AbsolutePosition_RBtn->setChecked(true);
        break;
    case block_mode::Controller::RelativePosition:
        RelativePosition_RBtn->setChecked(true);
        break;
    case block_mode::Controller::Speed:
        Geschwindigkeit_RBtn->setChecked(true);
        break;
    }
    (block_mode::WholeTaskTime(mode) ? ZeitGesamt_RBtn : ZeitNachAuftrag_RBtn)->setChecked(true);
    (block_mode::StopsAfterBlock(mode) ? Stoppen_RBtn : Fortfahren_RBtn)->setChecked(true);
    showMode();
}

void TInplace_Frm::showMode() {
    Mode_Lab->setText(block_mode::LabelText(mode_));
}

void TInplace_Frm::showEvent(QShowEvent* event) {
    retranslate();
    // adjustSize runs first, so centering uses the size that the new texts need.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TInplace_Frm::retranslate() {
    // The mode label is not set here; showMode fills it from mode_.
    setWindowTitle(InplaceText("Edit Mode"));
    Regler_GrB->setTitle(InplaceText("Regler"));
    Geschwindigkeit_RBtn->setText(InplaceText("Geschwindigkeit"));
    AbsolutePosition_RBtn->setText(InplaceText("absolute Position"));
    RelativePosition_RBtn->setText(InplaceText("relative Position"));
    Zeit_GrB->setTitle(InplaceText("Zeit"));
    ZeitNachAuftrag_RBtn->setText(InplaceText("Zeit nach Fahrauftrag"));
    ZeitGesamt_RBtn->setText(InplaceText("Zeit gesamter Fahrauftrag"));
    Fahrdaten_GrB->setTitle(InplaceText("Art des Fahrauftrags"));
    Fortfahren_RBtn->setText(InplaceText("Beim naechsten Fahrauftrag fortfahren"));
    Stoppen_RBtn->setText(InplaceText("Stoppen nach diesem Fahrauftrag"));
    OK_Btn->setText(InplaceText("OK"));
    Abbrechen_Btn->setText(InplaceText("Abbrechen"));
}
