#include "TPZDManu_Frm.h"

#include "DialogService.h"
#include "DriveLink.h"
#include "FormHelpers.h"
#include "NumberHelpers.h"
#include "Texts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// w4 to w9 of the telegram.
constexpr std::array<std::int16_t PPO2::*, TPZDManu_Frm::kWordCount> kWords = {
    &PPO2::PZD1, &PPO2::PZD2, &PPO2::PZD3, &PPO2::PZD4, &PPO2::PZD5, &PPO2::PZD6};

// The word taken as a signed number in hexadecimal, so a word with its top bit set shows its
// sign extension: 0x047F, 0xFFFF8001.
QString SignedHex(std::int16_t word) {
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(word));
    return QStringLiteral("0x") + QString::number(bits, 16).toUpper().rightJustified(4, u'0');
}

} // namespace

TPZDManu_Frm::TPZDManu_Frm(DriveLink& link, DialogService& dialogs,
                           std::function<TelegramType()> telegramType, QWidget* parent)
    : RetranslatingWindow<QDialog>(parent), link_(link), dialogs_(dialogs),
      telegramType_(std::move(telegramType)) {
    setObjectName(QStringLiteral("PZDManu_Frm"));
    auto* layout = new QGridLayout(this);
    Telegramm_Lab = NamedControl<QLabel>(this, "Telegramm_Lab");
    layout->addWidget(Telegramm_Lab, 0, 0, 1, 4);
    for (int n = 0; n < kWordCount; ++n) {
        const QByteArray label = "Label" + QByteArray::number(n + 1);
        const QByteArray edit = "PZD" + QByteArray::number(n + 1) + "_ED";
        labels[n] =
            NamedControl<QLabel>(this, label.constData(), QStringLiteral("PZD%1:").arg(n + 1));
        edits[n] = NamedControl<QLineEdit>(this, edit.constData());
        layout->addWidget(labels[n], 1 + n % 3, (n / 3) * 2);
        layout->addWidget(edits[n], 1 + n % 3, (n / 3) * 2 + 1);
        connect(edits[n], &QLineEdit::textChanged, this, &TPZDManu_Frm::EnableUeber);
    }
    ZSW_Lab = NamedControl<QLabel>(this, "ZSW_Lab", QStringLiteral("ZSW:"));
    HZSW_Lab = NamedControl<QLabel>(this, "HZSW_Lab", QStringLiteral("HZSW:"));
    Ueber_Btn = NamedControl<QPushButton>(this, "Ueber_Btn");
    Ueber_Btn->setEnabled(false);
    layout->addWidget(ZSW_Lab, 4, 0, 1, 2);
    layout->addWidget(HZSW_Lab, 4, 2, 1, 2);
    layout->addWidget(Ueber_Btn, 5, 3);
    connect(Ueber_Btn, &QPushButton::clicked, this, &TPZDManu_Frm::Ueber_BtnClick);
    resize(387, 176);
    retranslate();
}

void TPZDManu_Frm::EnableUeber() {
    Ueber_Btn->setEnabled(true);
}

void TPZDManu_Frm::Ueber_BtnClick() {
    // Every text is checked before any word changes: a typo in one edit must not leave the
    // others in force, nor become a control word the user never typed.
    std::array<std::int16_t, kWordCount> words{};
    for (int n = 0; n < kWordCount; ++n) {
        const qint64 value = ParseHexText(edits[n]->text());
        if (value < 0) {
            dialogs_.messageBox(labels[n]->text() + QLatin1Char(' ') + Texts::text("HexWordNeeded"),
                                QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
            edits[n]->setFocus();
            edits[n]->selectAll();
            return;
        }
        words[n] = static_cast<std::int16_t>(value & 0xFFFF);
    }
    // All six words in one step: no exchange of another thread sends only some of them, and the
    // window does not wait for an exchange under way.
    link_.changeOutgoingProcessData([&words](PPO2& telegram) {
        for (int n = 0; n < kWordCount; ++n) {
            telegram.*kWords[n] = words[n];
        }
    });
}

void TPZDManu_Frm::showEvent(QShowEvent* event) {
    retranslate();
    const PPO2 outgoing = link_.outgoing();
    for (int n = 0; n < kWordCount; ++n) {
        edits[n]->setText(SignedHex(outgoing.*kWords[n]));
    }
    shownTelegram_ = telegramType_();
    showTelegramType();
    if (shownTelegram_ == TelegramType::PPO1) {
        // PPO1 carries no PZD3 to PZD6; the edits stay off for the rest of the run.
        for (int n = 2; n < kWordCount; ++n) {
            edits[n]->setEnabled(false);
        }
    }
    Ueber_Btn->setEnabled(false);
    QDialog::showEvent(event);
}

void TPZDManu_Frm::retranslate() {
    setWindowTitle(tr("PZD Manuell"));
    showTelegramType();
    Ueber_Btn->setText(tr("Übernehmen"));
}

void TPZDManu_Frm::showTelegramType() {
    if (!shownTelegram_) {
        Telegramm_Lab->setText(tr("Telegramm: "));
    } else if (*shownTelegram_ == TelegramType::PPO2) {
        Telegramm_Lab->setText(tr("Telegramm: PPO2"));
    } else {
        Telegramm_Lab->setText(tr("Telegramm: PPO1"));
    }
}
