#include "TInfo_Frm.h"

#include "FormHelpers.h"
#include "TVersionInformation.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TInfo_Frm::TInfo_Frm(const QString& executable, QWidget* parent)
    : RetranslatingWindow<QDialog>(parent) {
    setObjectName(QStringLiteral("Info_Frm"));
    Image1 = NamedControl<QLabel>(this, "Image1", QStringLiteral("Trelvik"));
    QFont title = Image1->font();
    title.setPointSize(20);
    title.setBold(true);
    Image1->setFont(title);
    Soft_Lab = NamedControl<QLabel>(this, "Soft_Lab");
    Ver_Lab = NamedControl<QLabel>(this, "Ver_Lab");
    copy_Lab = NamedControl<QLabel>(this, "copy_Lab");
    Button1 = NamedControl<QPushButton>(this, "Button1", QStringLiteral("OK"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(Soft_Lab);
    layout->addWidget(Ver_Lab);
    layout->addWidget(copy_Lab);
    layout->addWidget(Button1, 0, Qt::AlignRight);

    const TVersionInformation version(executable);
    Soft_Lab->setText(version.text(TVersionInformation::ProductName) +
                      QStringLiteral(" was programmed by ") +
                      version.text(TVersionInformation::Comments));
    Ver_Lab->setText(QStringLiteral("Version: ") + version.text(TVersionInformation::FileVersion));
    copy_Lab->setText(QStringLiteral("Copyright by ") +
                      version.text(TVersionInformation::LegalCopyright));
    retranslate();
}

void TInfo_Frm::showEvent(QShowEvent* event) {
    retranslate();
    QDialog::showEvent(event);
}

void TInfo_Frm::retranslate() {
    setWindowTitle(tr("About"));
}
