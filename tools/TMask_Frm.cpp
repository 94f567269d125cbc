#include "TMask_Frm.h"

#include "FormHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

struct ColumnNames {
    const char* caption;
    const char* label;
    const char* edit;
    const char* box;
};

// Columns 3 and 4 are captioned like the trace heading ("PWE2" before "PWE1").
constexpr std::array<ColumnNames, trigger_mask::kColumnCount> kColumns = {{
    {"PKE:", "PKE_Lab", "PKE_ED", "PKE_CB"},
    {"IND:", "IND_Lab", "IND_ED", "IND_CB"},
    {"PWE2:", "PWE1_Lab", "PWE1_ED", "PWE1_CB"},
    {"PWE1:", "PWE2_Lab", "PWE2_ED", "PWE2_CB"},
    {"PZD1:", "PZD1_Lab", "PZD1_ED", "PZD1_CB"},
    {"PZD2:", "PZD2_Lab", "PZD2_ED", "PZD2_CB"},
    {"PZD3:", "PZD3_Lab", "PZD3_ED", "PZD3_CB"},
    {"PZD4:", "PZD4_Lab", "PZD4_ED", "PZD4_CB"},
    {"PZD5:", "PZD5_Lab", "PZD5_ED", "PZD5_CB"},
    {"PZD6:", "PZD6_Lab", "PZD6_ED", "PZD6_CB"},
}};

constexpr int kFirstPPO2Column = 6;

} // namespace

TMask_Frm::TMask_Frm(std::function<TelegramType()> telegramType, QWidget* parent)
    : RetranslatingWindow<QDialog>(parent), telegramType_(std::move(telegramType)) {
    setObjectName(QStringLiteral("Mask_Frm"));
    auto* layout = new QGridLayout(this);
    Label1 = NamedControl<QLabel>(this, "Label1");
    layout->addWidget(Label1, 0, 0, 1, trigger_mask::kColumnCount + 1);
    for (int c = 0; c < trigger_mask::kColumnCount; ++c) {
        captions[c] = NamedControl<QLabel>(this, kColumns[c].label);
        edits[c] = NamedControl<QLineEdit>(this, kColumns[c].edit, QStringLiteral("0000"));
        edits[c]->setMaximumWidth(64);
        boxes[c] = NamedControl<QCheckBox>(this, kColumns[c].box);
        layout->addWidget(captions[c], 1, c);
        layout->addWidget(edits[c], 2, c);
        layout->addWidget(boxes[c], 3, c);
    }
    Start_Btn = NamedControl<QPushButton>(this, "Start_Btn");
    layout->addWidget(Start_Btn, 2, trigger_mask::kColumnCount);
    connect(Start_Btn, &QPushButton::clicked, this, &TMask_Frm::Start_BtnClick);
    resize(588, 88);
    retranslate();
}

bool TMask_Frm::matches(const PPO2& telegram) const {
    std::array<trigger_mask::Column, trigger_mask::kColumnCount> columns;
    for (int c = 0; c < trigger_mask::kColumnCount; ++c) {
        columns[c] = {edits[c]->text(), boxes[c]->isChecked()};
    }
    return trigger_mask::Matches(columns, telegram, telegramType_());
}

void TMask_Frm::Start_BtnClick() {
    armed_ = true;
    hide();
}

void TMask_Frm::showEvent(QShowEvent* event) {
    retranslate();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
    if (telegramType_() == TelegramType::PPO1) {
        // PPO1 carries no PZD3 to PZD6; the columns stay off for the rest of the run.
        for (int c = kFirstPPO2Column; c < trigger_mask::kColumnCount; ++c) {
            captions[c]->setEnabled(false);
            edits[c]->setEnabled(false);
            boxes[c]->setEnabled(false);
        }
    }
    QDialog::showEvent(event);
}

void TMask_Frm::closeEvent(QCloseEvent* event) {
    disarm();
    QDialog::closeEvent(event);
}

void TMask_Frm::reject() {
    // Escape closes the window as its title bar does.
    disarm();
    QDialog::reject();
}

void TMask_Frm::retranslate() {
    setWindowTitle(tr("Maske"));
    Label1->setText(tr("Hier kann die Maske (in Hex) definiert werden, wann die Aufzeichnung "
                       "beginnen soll (wenn UND-Verknuepfung true ergibt)"));
    for (int c = 0; c < trigger_mask::kColumnCount; ++c) {
        captions[c]->setText(QString::fromLatin1(kColumns[c].caption));
        boxes[c]->setToolTip(c == 7 ? tr("Bei aktivierung der CheckBox, wird das Edit-Feld in die "
                                         "UND-Verkuepfung eingebunden!")
                                    : tr("Bei aktivierung der CheckBox, wird das Edit-Feld in die "
                                         "UND-Verknuepfung eingebunden!"));
    }
    Start_Btn->setText(tr("Starten"));
}
