#include "THelp_Frm.h"

#include "DialogService.h"
#include "ExecutableFolder.h"
#include "FormHelpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelp_Frm::THelp_Frm(DialogService& dialogs, QString helpFolder, QWidget* parent)
    : RetranslatingWindow<QWidget>(parent, Qt::Window), dialogs_(dialogs),
      helpFolder_(std::move(helpFolder)) {
    setObjectName(QStringLiteral("Help_Frm"));
    Help_Brw = NamedControl<QTextBrowser>(this, "Help_Brw");
    Help_Brw->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Help_Brw);
    resize(760, 620);
    retranslate();
}

QString THelp_Frm::DefaultHelpFolder() {
    return ExecutableFolder() + QStringLiteral("/help");
}

QString THelp_Frm::HelpFile(std::uint8_t language) const {
    return helpFolder_ + (language != 0 ? QStringLiteral("/TrelvikHelp_de.html")
                                        : QStringLiteral("/TrelvikHelp_en.html"));
}

bool THelp_Frm::ShowHelp(std::uint8_t language) {
    const QString file = HelpFile(language);
    if (!QFileInfo(file).isFile()) {
        const QString text =
            language != 0
                ? QStringLiteral("Die Hilfedatei \"%1\" fehlt. Bitte installieren Sie das "
                                 "Programm neu.")
                : QStringLiteral("The help file \"%1\" is missing. Please reinstall the program.");
        dialogs_.messageBox(text.arg(file),
                            language != 0 ? QStringLiteral("Fehler") : QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return false;
    }
    Help_Brw->setSource(QUrl::fromLocalFile(file));
    show();
    raise();
    activateWindow();
    return true;
}

void THelp_Frm::retranslate() {
    setWindowTitle(QCoreApplication::translate("THelp_Frm", "Trelvik-Hilfe"));
}
