/*
 * Dialog that edits the four output masks held by the program. On each show it reads the masks
 * from the drive. The user picks an output and sets each status-word bit's use with a row of three
 * radio buttons. OK or Apply writes back the masks the dialog knows. masks_ refers to the caller's
 * array, so edits land there directly; copy_ holds what Cancel restores, and known_ decides which
 * outputs are written. Every drive exchange goes through onBus, whose flag makes reject wait.
 */
#include "TExtAusg_Frm.h"

#include "DriveLink.h"
#include "FormHelpers.h"
#include "OffUiThread.h"
#include "Texts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The drive's output mask parameter; index k is output k.
constexpr int kOutputMasks = 32;

// The status-word bits, captions of the "aus" buttons.
constexpr const char* kBitCaptions[TExtAusg_Frm::kBits] = {
    "Bit 0: Einschaltbereit",
    "Bit 1: Betriebsbereit",
    "Bit 2: Stoerung",
    "Bit 3: AUS 2",
    "Bit 4: AUS 3",
    "Bit 5: gesperrt",
    "Bit 6: Warnung",
    "Bit 7: Schleppfehler",
    "Bit 8: Fuehrung gefordert",
    "Bit 9: Sollposition erreicht",
    "Bit 10: Referenzpunkt gesetzt",
    "Bit 11: Sollwert / Fahrauftrag quittiert",
    "Bit 12: Fahrauftrag aktiv",
    "Bit 13: offene Haltebremse",
    "Bit 14: Lageistwert > Nockenwert => Ausgang1 = high",
    "Bit 15: Bit0 low aktiv/~high aktiv",
};

constexpr const char* kHeadings[] = {"inv", "an", "aus"};

QString Text(const char* german) {
    return QCoreApplication::translate("TExtAusg_Frm", german);
}

// Reinterprets the mask unsigned, so that shifts and tests up to bit 31 are well defined.
std::uint32_t Bits(std::int32_t mask) {
    return static_cast<std::uint32_t>(mask);
}

} // namespace

TExtAusg_Frm::TExtAusg_Frm(DriveLink& link, std::array<std::int32_t, kOutputs>& masks,
                           QWidget* parent)
    : RetranslatingWindow<QDialog>(parent), link_(link), masks_(masks) {
    setObjectName(QStringLiteral("ExtAusg_Frm"));
    ExtAusg_GrB = NamedControl<QGroupBox>(this, "ExtAusg_GrB");
    Ausgang_Lab = NamedControl<QLabel>(ExtAusg_GrB, "Ausgang_Lab");
    Ausg_CB = NamedControl<QComboBox>(ExtAusg_GrB, "Ausg_CB");
    Ausg_CB->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // Room for the digit and the drop-down arrow in every style.
    Ausg_CB->setMinimumContentsLength(2);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    for (int column = 0; column < 3; ++column) {
        headings_[column] = new QLabel(ExtAusg_GrB);
        grid->addWidget(headings_[column], 0, column, Qt::AlignLeft);
    }
    for (int bit = 0; bit < kBits; ++bit) {
        // One group per row: the row's three buttons exclude each other.
        auto* row = new QButtonGroup(this);
        const Use uses[] = {Use::Inverted, Use::On, Use::Off};
        for (int column = 0; column < 3; ++column) {
            // Buttons are numbered from 1, row by row: bit 2's buttons are 7, 8 and 9, stored at
            // slots 6-8.
            const int number = 3 * bit + column + 1;
            auto* button = new QRadioButton(ExtAusg_GrB);
            button->setObjectName(QStringLiteral("RadioButton%1").arg(number));
            radioButtons_[number - 1] = button;
            row->addButton(button);
            grid->addWidget(button, bit + 1, column);
            const Use use = uses[column];
            // The connection uses clicked rather than toggled: setChecked in showMask emits no
            // clicked, so showing a mask never changes it.
            connect(button, &QRadioButton::clicked, this,
                    [this, bit, use] { buttonClicked(bit, use); });
        }
    }
    grid->setColumnStretch(2, 1);

    auto* labels = new QVBoxLayout;
    for (int k = 0; k < kOutputs; ++k) {
        Ausg_Lab[k] = new QLabel(ExtAusg_GrB);
        Ausg_Lab[k]->setObjectName(QStringLiteral("Ausg%1_Lab").arg(k + 1));
        labels->addWidget(Ausg_Lab[k]);
    }
    auto* selection = new QHBoxLayout;
    selection->addWidget(Ausgang_Lab);
    selection->addWidget(Ausg_CB);
    selection->addStretch(1);
    auto* group = new QVBoxLayout(ExtAusg_GrB);
    group->addLayout(selection);
    group->addLayout(grid);
    group->addLayout(labels);

    const DialogButtons buttons = LayOutWithDialogButtons(this, ExtAusg_GrB);
    OK_Btn = buttons.ok;
    Cancel_Btn = buttons.cancel;
    Apply_Btn = buttons.apply;

    // Showing another output only shows its mask.
    connect(Ausg_CB, &QComboBox::currentIndexChanged, this, &TExtAusg_Frm::showMask);
    connect(OK_Btn, &QPushButton::clicked, this, &TExtAusg_Frm::OK_BtnClick);
    connect(Cancel_Btn, &QPushButton::clicked, this, &TExtAusg_Frm::reject);
    connect(Apply_Btn, &QPushButton::clicked, this, &TExtAusg_Frm::Apply_BtnClick);
    retranslate();
    refreshLabels();
}

std::int32_t TExtAusg_Frm::WithUse(std::int32_t mask, int bit, Use use) {
    // Both of the bit's positions are cleared first, so no bit ever holds On and Inverted
    // together. Example: bit 2 with mask 0x00040000 (inverted) and On gives 0x00000004; Off gives
    // 0.
    std::uint32_t bits = Bits(mask) & ~((1u << bit) | (1u << (kBits + bit)));
    if (use == Use::On) {
        bits |= 1u << bit;
    } else if (use == Use::Inverted) {
        bits |= 1u << (kBits + bit);
    }
    return static_cast<std::int32_t>(bits);
}

void TExtAusg_Frm::retranslate() {
    setWindowTitle(Text("Ext. Ausgänge"));
    ExtAusg_GrB->setTitle(Text("Ext. Ausgänge"));
    Ausgang_Lab->setText(Text("Ausgang:"));
    for (int column = 0; column < 3; ++column) {
        headings_[column]->setText(Text(kHeadings[column]));
    }
    for (int bit = 0; bit < kBits; ++bit) {
        radioButtons_[3 * bit + 2]->setText(Text(kBitCaptions[bit]));
    }
    OK_Btn->setText(QStringLiteral("OK"));
    Cancel_Btn->setText(Text("Abbrechen"));
    Apply_Btn->setText(Text("Übernehmen"));
    refreshLabels();
}

void TExtAusg_Frm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The controls stay off while the masks are read; afterwards Apply stays off until a click
    // changes a mask.
    setControlsEnabled(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    retranslate();
    readMasks();
    setControlsEnabled(true);
    Apply_Btn->setEnabled(false);
}

void TExtAusg_Frm::readMasks() {
    std::array<ParameterResult, kOutputs> reads;
    // The reads fill only the local array; the members change after the exchange, on the window's
    // thread.
    onBus([this, &reads] {
        for (int k = 0; k < kOutputs; ++k) {
            reads[k] = link_.read(kOutputMasks, k + 1, false);
        }
    });
    for (int k = 0; k < kOutputs; ++k) {
        // An unanswered read keeps the mask the program had.
        known_[k] = reads[k].answered();
        if (known_[k]) {
            masks_[k] = reads[k].value;
        }
    }
    {
        // Without the blocker, a change of index would also run showMask through the signal. The
        // explicit call below runs showMask once either way, even when the index was already 0.
        const QSignalBlocker blocker(Ausg_CB);
        Ausg_CB->setCurrentIndex(0);
    }
    showMask();
    refreshLabels();
    // The copy is taken after the reads, so Cancel returns to what the drive answered, or to the
    // program's value for an unanswered output.
    copy_ = masks_;
}

void TExtAusg_Frm::showMask() {
    // An index of -1 (no current item) falls back to output 1.
    const std::uint32_t mask = Bits(masks_[std::max(0, Ausg_CB->currentIndex())]);
    for (int bit = 0; bit < kBits; ++bit) {
        // Inverted wins when both of the bit's positions are set; when neither is set, the "aus"
        // column is checked.
        int column = 2;
        if (mask & (1u << (kBits + bit))) {
            column = 0;
        } else if (mask & (1u << bit)) {
            column = 1;
        }
        radioButtons_[3 * bit + column]->setChecked(true);
    }
}

void TExtAusg_Frm::refreshLabels() {
    const QString output =
        Texts::english() ? QStringLiteral("Output %1: 0x%2") : QStringLiteral("Ausgang %1: 0x%2");
    for (int k = 0; k < kOutputs; ++k) {
        // Eight upper-case hex digits: a mask of 4 shows as "Output 1: 0x00000004".
        Ausg_Lab[k]->setText(output.arg(k + 1).arg(
            QString::number(Bits(masks_[k]), 16).rightJustified(8, QLatin1Char('0')).toUpper()));
    }
}

void TExtAusg_Frm::buttonClicked(int bit, Use use) {
    const int output = std::max(0, Ausg_CB->currentIndex());
    const std::int32_t mask = WithUse(masks_[output], bit, use);
    // An output that was not read becomes known only when the click really changes its mask.
    // Clicking the button that is already checked leaves it unwritten.
    known_[output] = known_[output] || mask != masks_[output];
    masks_[output] = mask;
    Apply_Btn->setEnabled(true);
    refreshLabels();
}

void TExtAusg_Frm::setControlsEnabled(bool enabled) {
    for (QWidget* control : findChildren<QWidget*>()) {
        control->setEnabled(enabled);
    }
}

void TExtAusg_Frm::writeMasks() {
    const WaitCursor wait;
    setControlsEnabled(false);
    // The copies are taken before the exchange, so the writes use the masks and flags as they were
    // at the click.
    const std::array<std::int32_t, kOutputs> masks = masks_;
    const std::array<bool, kOutputs> known = known_;
    // The controls are left off here; OK_BtnClick and Apply_BtnClick turn them back on.
    onBus([this, &masks, &known] {
        for (int k = 0; k < kOutputs; ++k) {
            if (known[k]) {
                link_.writeElement(kOutputMasks, k + 1, masks[k]);
            }
        }
    });
    // What was written is what Cancel goes back to from now on.
    copy_ = masks_;
}

void TExtAusg_Frm::OK_BtnClick() {
    writeMasks();
    setControlsEnabled(true);
    accept();
}

void TExtAusg_Frm::Apply_BtnClick() {
    writeMasks();
    setControlsEnabled(true);
    Apply_Btn->setEnabled(false);
}

void TExtAusg_Frm::reject() {
    // Escape and the window's close wait until the exchange under way has ended.
    if (onBus_) {
        return;
    }
    // masks_ is the caller's array, so this also takes back the edits there.
    masks_ = copy_;
    QDialog::reject();
}

void TExtAusg_Frm::onBus(const std::function<void()>& exchange) {
    onBus_ = true;
    // The guard clears the flag however RunOffUiThread returns, exceptions included.
    const QScopeGuard done([this] { onBus_ = false; });
    RunOffUiThread(exchange);
}
