#include "TEinst_Frm.h"

#include "DialogService.h"
#include "FormHelpers.h"
#include "RegistryError.h"
#include "Texts.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kFrameDecorationWidth = 120;

} // namespace

TEinst_Frm::TEinst_Frm(DialogService& dialogs, std::function<void()> endProgram, QWidget* parent)
    : RetranslatingWindow<QDialog>(parent,
                                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      dialogs_(dialogs), endProgram_(std::move(endProgram)) {
    setObjectName(QStringLiteral("Einst_Frm"));

    Baudrate_GrB = NamedControl<QGroupBox>(this, "Baudrate_GrB");
    Baudrate_CB = NamedControl<QComboBox>(Baudrate_GrB, "Baudrate_CB");
    Baudrate_CB->addItems({QStringLiteral("9.6kBaud"), QStringLiteral("19.2kBaud"),
                           QStringLiteral("93.75kBaud"), QStringLiteral("187.5kBaud"),
                           QStringLiteral("500kBaud"), QStringLiteral("------"),
                           QStringLiteral("1500kBaud"), QStringLiteral("3MBaud"),
                           QStringLiteral("6MBaud"), QStringLiteral("12MBaud")});
    auto* groupLayout = new QVBoxLayout(Baudrate_GrB);
    groupLayout->addWidget(Baudrate_CB);

    Save_Btn = NamedControl<QPushButton>(this, "Save_Btn");
    Cancel_Btn = NamedControl<QPushButton>(this, "Cancel_Btn");
    connect(Save_Btn, &QPushButton::clicked, this, &TEinst_Frm::save);
    connect(Cancel_Btn, &QPushButton::clicked, this, &TEinst_Frm::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Save_Btn);
    buttons->addWidget(Cancel_Btn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Baudrate_GrB);
    layout->addLayout(buttons);
    retranslate();
}

void TEinst_Frm::showEvent(QShowEvent* event) {
    retranslate();
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    }
    int index = kDefaultBaudRateIndex;
    try {
        index = settings_.baudRate().value_or(index);
    } catch (const RegistryError&) {
        index = 0;
    }
    Baudrate_CB->setCurrentIndex(index >= 0 && index < Baudrate_CB->count() ? index : 0);
    QDialog::showEvent(event);
}

void TEinst_Frm::retranslate() {
    setWindowTitle(tr("Interface Einstellungen"));
    // A window manager shortens a caption wider than the frame; keep room for the whole caption
    // (drawn bold by most) beside the frame's icon and buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(windowTitle()) +
                    kFrameDecorationWidth);
    Baudrate_GrB->setTitle(tr("Baudrate"));
    Save_Btn->setText(tr("Speichern"));
    Cancel_Btn->setText(tr("Abbrechen"));
}

void TEinst_Frm::save() {
    settings_.setBaudRate(Baudrate_CB->currentIndex());
    // The baud rate holds for this session all the same; the user learns it is not kept.
    if (!settings_.flush()) {
        dialogs_.messageBox(tr("Die Einstellungen konnten nicht gespeichert werden.") +
                                QLatin1Char('\n') + settings_.errorString(),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
    accept();
}

void TEinst_Frm::reject() {
    if (settings_.baudRate()) {
        QDialog::reject();
        return;
    }
    const DialogAnswer answer =
        dialogs_.messageBox(Texts::text(QStringLiteral("Access_define")), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::OkCancel);
    if (answer == DialogAnswer::Cancel) {
        programEndRequested_ = true;
        QDialog::reject();
        endProgram_();
    }
}
