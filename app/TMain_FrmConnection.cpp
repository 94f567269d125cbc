// Opening and closing the communication with the drive (the manual way).
#include "TMain_Frm.h"

#include "ConnectionStrip.h"
#include "ControlStates.h"
#include "CriticalSection.h"
#include "DialogService.h"
#include "FormHelpers.h"
#include "LookupText.h"
#include "MainMenu.h"
#include "SetFormControlsEnabled.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "UiEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "MotorParameterTab.h"
#include "PositionTab.h"

namespace {

// Bits 0 to 5, 10 and 14: the control word right after connecting.
constexpr std::int16_t kConnectedControlWord = 0x443F;
constexpr std::uint16_t kStartBit = 0x0010;
constexpr std::uint16_t kTraversingJobActive = 0x2000;
constexpr int kThreadEndPauseMs = 100;

} // namespace

void TMain_Frm::Init_BtnClick() {
    const std::uint8_t language = uiLanguage();
    if (strip->Interface_RGB->itemIndex() < 0) {
        dialogs_.messageBox(LookupText(language, QStringLiteral("No_Interface")),
                            QStringLiteral("error"), MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    dpErrorNames_.prepareForConnection();
    setCursor(Qt::WaitCursor);
    setStatusText(LookupText(language, QStringLiteral("Initialize")));

    session_.cyclicThread.reset();
    session_.facade.reset();
    session_.cyclicThread = std::make_unique<TTimerThread>(*this);
    // The new thread takes the scale from the document view.
    DocumentChanged(document_);
    try {
        session_.facade = std::make_unique<TProfibus>(strip->Interface_RGB->itemIndex() + 1, *this);
    } catch (...) {
        unsetCursor();
        throw;
    }

    const int opened = session_.facade->OpenInterface();
    if (opened != 0) {
        const char* key = (opened == 2 || opened == 10) ? "InitErr10"
                          : opened == 9                 ? "InitErr9"
                                                        : "InitErr_general";
        const QString text = LookupText(language, QString::fromLatin1(key)) + QLatin1Char('\n') +
                             LookupText(language, QStringLiteral("ErrNum")) + QLatin1Char(' ') +
                             QString::number(opened) + QLatin1Char('\n') +
                             LookupText(language, QStringLiteral("Beschr")) + QLatin1Char(' ') +
                             dpErrorNames_.name(opened);
        dialogs_.messageBox(text, QStringLiteral("Error ") + QString::number(opened),
                            MessageIcon::Stop, MessageButtons::Ok);
        endFacade();
        unsetCursor();
        return;
    }
    int address = 0;
    if (strip->SlaveID_ED->text().isEmpty() || strip->RadioGroup1->itemIndex() < 0 ||
        !ReadInteger(strip->SlaveID_ED->text(), address)) {
        dialogs_.messageBox(LookupText(language, QStringLiteral("EnterSlaveID")),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
        endFacade();
        unsetCursor();
        return;
    }
    const int slaveResult = session_.facade->OpenSlave(address);
    if (slaveResult != 0) {
        if (static_cast<unsigned>(slaveResult) - 1u > 22u) {
            dialogs_.messageBox(LookupText(language, QStringLiteral("ErrInit")),
                                QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
            setStatusText(QString());
        } else {
            const QString number = QString::number(slaveResult);
            const QString name = dpErrorNames_.name(slaveResult);
            if (language == 1) {
                dialogs_.messageBox(QStringLiteral("Fehler beim initialisieren des Slaves.\n"
                                                   "Fehlernummer ") +
                                        number + QStringLiteral("\nBeschreibung ") + name,
                                    QStringLiteral("Fehler ") + number, MessageIcon::Stop,
                                    MessageButtons::Ok);
            } else {
                dialogs_.messageBox(QStringLiteral("Error initialize the Slave.\nErrornumber ") +
                                        number + QStringLiteral("\nDescription ") + name,
                                    QStringLiteral("Error ") + number, MessageIcon::Stop,
                                    MessageButtons::Ok);
            }
            strip->Init_Btn->setEnabled(true);
        }
        endFacade();
        unsetCursor();
        return;
    }
    const int ident = session_.facade->ReadIdentNumber(address);
    if (ident == 0) {
        const QString where = QString::number(address);
        if (language == 1) {
            dialogs_.messageBox(QStringLiteral("Konnte an Adresse ") + where +
                                    QStringLiteral(" keinen Slave finden."),
                                QStringLiteral("Fehler"), MessageIcon::Stop, MessageButtons::Ok);
            setStatusText(QStringLiteral("keinen Slave gefunden an Adresse ") + where);
        } else {
            dialogs_.messageBox(QStringLiteral("No Slave found at ID ") + where,
                                QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
            setStatusText(QStringLiteral("No Slave found on address ") + where);
        }
        strip->Init_Btn->setEnabled(true);
        strip->SlaveID_ED->setEnabled(true);
        unsetCursor();
        endFacade();
        return;
    }
    const QString identText =
        QString::number(ident & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (identText != strip->IDNum_ED->text()) {
        dialogs_.messageBox(LookupText(language, QStringLiteral("BadID")), QStringLiteral("Fehler"),
                            MessageIcon::Stop, MessageButtons::Ok);
        unsetCursor();
        return;
    }
    establishConnection(address);
    unsetCursor();
}

void TMain_Frm::establishConnection(int address) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{strip->RadioGroup1, strip->SlaveID_ED, strip->IDNum_ED,
                                         strip->Label31, strip->SlaveID_Lab}) {
        control->setEnabled(false);
    }
    menu->Kommunikationschliessen1->setEnabled(true);
    strip->SlvFnd_Lab->setText(LookupText(uiLanguage(), QStringLiteral("SlvFnd_Lab")) +
                               QLatin1Char(' ') + QString::number(address));
    {
        CriticalSectionLock lock(session_.busLock());
        session_.outgoing.PZD1 = kConnectedControlWord;
    }
    SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
    session_.cyclicThread->resume();
    const QWidget* page = PageControl1->currentWidget();
    session_.cyclicThread->setMode(page == TabSheet1 || page == TabSheet5
                                       ? TTimerThread::kMonitoringMode
                                       : TTimerThread::kIdleMode);
    for (QWidget* control :
         std::initializer_list<QWidget*>{strip->RadioGroup1, strip->SlaveID_ED, strip->IDNum_ED,
                                         strip->Init_Btn, strip->Auto_CB}) {
        control->setEnabled(false);
    }
    menu->Init1->setEnabled(false);
    menu->Bussuche1->setEnabled(false);
    menu->Optionen1->setEnabled(true);
    // A drive still busy with a traversing task from before gets its start bit taken away.
    {
        CriticalSectionLock lock(session_.busLock());
        if (session_.lastReceived.PZD1 & kTraversingJobActive) {
            session_.outgoing.PZD1 = static_cast<std::int16_t>(session_.outgoing.PZD1 & ~kStartBit);
        }
        SleepMilliseconds(10);
    }
    ProcessPendingEvents();
}

void TMain_Frm::DeInit_BtnClick() {
    const std::uint8_t language = uiLanguage();
    if (session_.cyclicThread) {
        session_.cyclicThread->terminate();
    }
    SetFormControlsEnabled(*this, false, Qt::WaitCursor);
    setStatusText(LookupText(language, QStringLiteral("TerminateThread")));
    if (session_.cyclicThread) {
        session_.cyclicThread->resume();
        SleepMilliseconds(kThreadEndPauseMs);
        session_.cyclicThread->waitFor();
        session_.cyclicThread.reset();
    }
    setStatusText(LookupText(language, QStringLiteral("Kommunikation_schliessen")));
    if (session_.facade && session_.facade->CloseInterface() != 0) {
        dialogs_.messageBox(LookupText(language, QStringLiteral("Kommunikation_schliessen_Error")),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
    menu->Bussuche1->setEnabled(true);
    session_.facade.reset();
    setStatusText(LookupText(language, QStringLiteral("Kommunikation_schliessen_OK")));
    controlStates_->applyNotConnected();
    setCursor(Qt::ArrowCursor);
    strip->SlvFnd_Lab->clear();
}

void TMain_Frm::endFacade() {
    if (session_.facade) {
        session_.facade->CloseInterface();
    }
}
