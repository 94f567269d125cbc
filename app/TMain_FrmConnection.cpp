// Opening and closing the communication with the drive, by hand or by searching the bus.
#include "TMain_Frm.h"

#include "ConnectionStrip.h"
#include "ControlStates.h"
#include "ControlWord.h"
#include "CriticalSection.h"
#include "CyclicValuesDisplay.h"
#include "DialogService.h"
#include "DriveCodes.h"
#include "DriveParameters.h"
#include "FormHelpers.h"
#include "LiveListTable.h"
#include "MainMenu.h"
#include "ParameterTab.h"
#include "ParameterTransaction.h"
#include "PositionControl.h"
#include "SetFormControlsEnabled.h"
#include "SlaveAddressError.h"
#include "StatusWordBits.h"
#include "StoredSettings.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "Texts.h"
#include "UiEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "MotorParameterTab.h"
#include "PositionTab.h"

namespace {

constexpr int kThreadEndPauseMs = 100;
constexpr int kSettleRounds = 100;
constexpr int kSettleRoundMs = 10;
constexpr int kScanCount = 3;
constexpr int kLowestAddress = 3;
constexpr int kHighestAddress = 126;
// The drive's own identification number, which the automatic way looks for.
const QString kDriveIdent = QStringLiteral("0793");
// Baud-rate codes up to 5 are below 1.5 MBaud (or the placeholder entry); the bus search needs
// at least code 6, 1500 kBaud.
constexpr int kSlowestSearchBaudRate = 6;

enum DetectionResult { kDriveFound = 0, kNoSlave = 2, kHardwareFailed = 3, kForeignSlave = 4 };

QString IdentText(int ident) {
    return QString::number(ident & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

// Runs the opening with openingConnection_ set, so that a close requested meanwhile is only
// recorded by DeInit_BtnClick. Whether the opening returns or throws, the flag is cleared and the
// recorded request is run before control leaves. An exception is then rethrown unchanged.
void TMain_Frm::Init_BtnClick() {
    openingConnection_ = true;
    try {
        openConnection();
    } catch (...) {
        openingConnection_ = false;
        runPendingClose();
        throw;
    }
    openingConnection_ = false;
    runPendingClose();
}

// The exchange reads the recorded request and resets it to None in one step, so each request runs
// at most once. Example: Connection recorded during an opening runs DeInit_BtnClick here, and a
// second call does nothing.
void TMain_Frm::runPendingClose() {
    switch (pendingClose_.exchange(PendingClose::None)) {
    case PendingClose::Program:
        close();
        break;
    case PendingClose::Connection:
        DeInit_BtnClick();
        break;
    case PendingClose::None:
        break;
    }
}

// Opens the connection by hand, or hands it to the automatic bus search when Auto_CB is checked.
// The manual order is: interface, slave at the typed address, ident number, then
// establishConnection. Each failed step reports and returns early.
void TMain_Frm::openConnection() {
    if (strip->Interface_RGB->itemIndex() < 0) {
        dialogs_.messageBox(Texts::text(QStringLiteral("No_Interface")), QStringLiteral("error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    if (strip->Auto_CB->isChecked()) {
        openAutomatically();
        unsetCursor();
        return;
    }
    // The interface family is the selected radio index plus one, so the first entry gives family
    // 1.
    if (!startAttempt(strip->Interface_RGB->itemIndex() + 1, false)) {
        return;
    }

    TProfibus& facade = *session_.link.facade();
    const int opened = facade.OpenInterface();
    // A nonzero result from OpenInterface is an error code: it is reported with its name, and the
    // interface is closed again.
    if (opened != 0) {
        reportInterfaceError(opened);
        endFacade();
        unsetCursor();
        return;
    }
    int address = 0;
    // The address is required, and so is a chosen master telegram in RadioGroup1.
    // reportMissingAddress also restores the cursor.
    if (strip->SlaveID_ED->text().isEmpty() || strip->RadioGroup1->itemIndex() < 0 ||
        !ReadInteger(strip->SlaveID_ED->text(), address)) {
        reportMissingAddress();
        endFacade();
        return;
    }
    const int slaveResult = facade.OpenSlave(address);
    if (slaveResult != 0) {
        // Unsigned wrap-around keeps the named branch to codes 1 to 23. Example: -1 becomes a huge
        // unsigned value and 24 gives 23, so both show the generic ErrInit box. A result of 5
        // gives 4 and shows number 5 with its name.
        if (static_cast<unsigned>(slaveResult) - 1u > 22u) {
            dialogs_.messageBox(Texts::text(QStringLiteral("ErrInit")), QStringLiteral("Error"),
                                MessageIcon::Stop, MessageButtons::Ok);
            setStatusText(QString());
        } else {
            const QString number = QString::number(slaveResult);
            const QString name = dpErrorNames_.name(slaveResult);
            if (!Texts::english()) {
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
    const int ident = facade.ReadIdentNumber(address);
    // An ident number of 0 means no slave answered at that address. The address field and Init
    // button are enabled again so another address can be tried.
    if (ident == 0) {
        const QString where = QString::number(address);
        if (!Texts::english()) {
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
    // The comparison is on the text, so "793" typed for 0x0793 does not match.
    if (IdentText(ident) != strip->IDNum_ED->text()) {
        dialogs_.messageBox(Texts::text(QStringLiteral("BadID")), QStringLiteral("Fehler"),
                            MessageIcon::Stop, MessageButtons::Ok);
        unsetCursor();
        return;
    }
    establishConnection(address, false);
    unsetCursor();
}

// Prepares one attempt: it ends the old cyclic thread, drops the old facade and creates a new
// thread before building the new facade. It returns false when the facade constructor throws
// SlaveAddressError. The caller stops there, with the cursor already restored.
bool TMain_Frm::startAttempt(int family, bool automatic) {
    dpErrorNames_.prepareForConnection();
    setCursor(Qt::WaitCursor);
    setStatusText(Texts::text(QStringLiteral("Initialize")));

    // The old thread's body reads through the old facade: it ends first, with the display updates
    // it left pending.
    session_.endCyclicThread();
    cyclicDisplay_->discardPending();
    session_.link.replaceFacade(nullptr);
    // The new thread is created here but is resumed only in establishConnection, after the
    // connection stands.
    session_.cyclicThread = std::make_shared<TTimerThread>(*this);
    // The new thread takes the scale from the document view.
    DocumentChanged(document_);
    try {
        if (automatic) {
            // Runs before the facade is constructed, so the stored baud rate is already raised
            // when the new facade is built.
            raiseSearchBaudRate();
        }
        session_.link.replaceFacade(std::make_unique<TProfibus>(family, *this));
    } catch (const SlaveAddressError&) {
        reportMissingAddress();
        return false;
    } catch (...) {
        unsetCursor();
        throw;
    }
    if (automatic) {
        // The automatic search starts with telegram type 1. openAutomatically may later switch to
        // type 0.
        session_.link.facade()->SetTelegramType(1);
        setStatusText(Texts::text(QStringLiteral("InitHwSlave")));
    }
    return true;
}

// Only raises the stored rate, never lowers it. Example: a stored code of 4 is set to 6 and
// flushed, while a stored code of 8 stays as it is.
void TMain_Frm::raiseSearchBaudRate() {
    StoredSettings settings;
    if (settings.requiredBaudRate() < kSlowestSearchBaudRate) {
        settings.setBaudRate(kSlowestSearchBaudRate);
        settings.flush();
    }
}

void TMain_Frm::reportMissingAddress() {
    dialogs_.messageBox(Texts::text(QStringLiteral("EnterSlaveID")), QStringLiteral("Error"),
                        MessageIcon::Stop, MessageButtons::Ok);
    unsetCursor();
}

// Codes 2 and 10 share the InitErr10 text, code 9 has its own and every other code gets the
// general one. Example: code 5 shows the general text followed by "5" and the name of code 5.
void TMain_Frm::reportInterfaceError(int code) {
    const char* key = (code == 2 || code == 10) ? "InitErr10"
                      : code == 9               ? "InitErr9"
                                                : "InitErr_general";
    const QString text =
        Texts::text(key) + QLatin1Char('\n') + Texts::text(QStringLiteral("ErrNum")) +
        QLatin1Char(' ') + QString::number(code) + QLatin1Char('\n') +
        Texts::text(QStringLiteral("Beschr")) + QLatin1Char(' ') + dpErrorNames_.name(code);
    dialogs_.messageBox(text, QStringLiteral("Error ") + QString::number(code), MessageIcon::Stop,
                        MessageButtons::Ok);
}

// Automatic way: detect a drive on the bus, compare the drive's slave telegram with the master
// telegram in RadioGroup1, and reset and reopen with PPO1 on a mismatch. Then the connection is
// established at the address detection wrote into SlaveID_ED.
void TMain_Frm::openAutomatically() {
    if (!startAttempt(TProfibus::kFamilyIfak, true)) {
        return;
    }
    switch (detectDrive()) {
    case kDriveFound:
        break;
    case kNoSlave:
        dialogs_.messageBox(Texts::text(QStringLiteral("NoSlaveFound")), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    case kHardwareFailed:
        dialogs_.messageBox(QStringLiteral("Error initalizing Hardware"), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    // Any other result, which here is kForeignSlave, gets this box. detectDrive has already shown
    // BadID for it.
    default:
        dialogs_.messageBox(QStringLiteral("No FeldrunSlave"), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }

    ParameterTab& parameters = *TabSheet2;
    {
        // A read that was not answered leaves the answer before in the last received telegram,
        // and the drop-down follows that one as it always has.
        const CriticalSectionLock lock = session_.link.hold();
        if (session_.link.read(drive_parameter::kSlaveTelegram, 0, false).result ==
            kTransactionCancelled) {
            return;
        }
        // PWE2 holds the telegram as a one-based number, so 1 selects drop-down index 0.
        parameters.Telegramm_CB->setCurrentIndex(session_.link.received().PWE2 - 1);
    }
    if (parameters.Telegramm_CB->currentIndex() != strip->RadioGroup1->itemIndex()) {
        // The drive restarts with the reset code and is opened again with PPO1.
        session_.link.write(drive_parameter::kReset, drive_codes::kDefaultResetCode);
        // The reset write can process events; a close requested meanwhile ends the search here.
        if (closeRequested()) {
            return;
        }
        setStatusText(Texts::text(QStringLiteral("switchPPO1")));
        // The cyclic thread already exists (idle until the connection stands): the facade is
        // swapped under its bus lock.
        session_.link.replaceFacade(nullptr);
        session_.link.replaceFacade(std::make_unique<TProfibus>(TProfibus::kFamilyIfak, *this));
        session_.link.facade()->SetTelegramType(0);
        strip->RadioGroup1->setItemIndex(session_.link.facade()->telegramType());
        RadioGroup1Click();
        detectDrive();
    }
    int address = 0;
    // Reads back the address detectDrive wrote into SlaveID_ED. After a PPO1 switch, the second
    // detection wrote it again.
    ReadInteger(strip->SlaveID_ED->text(), address);
    establishConnection(address, true);
}

// Opens the interface, scans the bus kScanCount times into one live list and takes the address
// lastSlaveAddress reports. It then opens that slave and checks its ident against kDriveIdent. The
// numeric result is one of DetectionResult for openAutomatically's switch.
int TMain_Frm::detectDrive() {
    LiveListTable liveList;
    TProfibus& facade = *session_.link.facade();
    const int opened = facade.OpenInterface();
    if (opened != 0) {
        reportInterfaceError(opened);
        endFacade();
        unsetCursor();
        return kHardwareFailed;
    }
    for (int scan = 0; scan < kScanCount; ++scan) {
        facade.ScanBus(liveList);
    }
    const std::optional<int> found =
        liveList.lastSlaveAddress(Texts::text(QStringLiteral("LLSlave")));
    if (!found) {
        return kNoSlave;
    }
    const int address = *found;
    // The found address is shown in SlaveID_ED, which is where openAutomatically later reads it
    // from.
    strip->SlaveID_ED->setText(QString::number(address));
    facade.setSlaveAddress(address);
    facade.OpenSlave(address);
    const int ident = facade.ReadIdentNumber(address);
    if (ident == 0) {
        dialogs_.messageBox(Texts::text(QStringLiteral("NoSlaveatID1")) + QLatin1Char(' ') +
                                QString::number(address) + QLatin1Char(' ') +
                                Texts::text(QStringLiteral("NoSlaveatID2")),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
        strip->Init_Btn->setEnabled(true);
        strip->SlaveID_ED->setEnabled(true);
        unsetCursor();
        endFacade();
        return kNoSlave;
    }
    // IdentText pads to four upper-case hex digits, so an ident of 0xAB is compared as "00AB".
    if (IdentText(ident) != kDriveIdent) {
        dialogs_.messageBox(Texts::text(QStringLiteral("BadID")), QStringLiteral("Fehler"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return kForeignSlave;
    }
    return kDriveFound;
}

// Locks the connection fields and reads the setup parameters, then sets the connected control word
// and enables the form before resuming the cyclic thread. closeRequested is checked after each
// step that may process events, so a close during these steps stops the setup.
void TMain_Frm::establishConnection(int address, bool automatic) {
    namespace cw = control_word;
    ParameterTab& parameters = *TabSheet2;
    for (QWidget* control :
         std::initializer_list<QWidget*>{strip->RadioGroup1, strip->SlaveID_ED, strip->IDNum_ED,
                                         strip->Label31, strip->SlaveID_Lab}) {
        control->setEnabled(false);
    }
    menu->Kommunikationschliessen1->setEnabled(true);
    strip->SlvFnd_Lab->setText(Texts::text(QStringLiteral("SlvFnd_Lab")) + QLatin1Char(' ') +
                               QString::number(address));
    parameters.ReadSetupParameters();
    if (closeRequested()) {
        return;
    }
    session_.link.setControlWord(static_cast<std::int16_t>(cw::kConnected));
    SetFormControlsEnabled(*this, true, Qt::ArrowCursor);
    if (closeRequested()) {
        return;
    }
    session_.cyclicThread->resume();
    const QWidget* page = PageControl1->currentWidget();
    // The thread monitors only while the Position or Motor parameter tab is shown, and otherwise
    // idles until PageControl1Change switches it.
    session_.cyclicThread->setMode(page == TabSheet1 || page == TabSheet5
                                       ? TTimerThread::kMonitoringMode
                                       : TTimerThread::kIdleMode);
    // The external setpoint button needs a telegram other than the first drop-down entry.
    parameters.extSollwert_RBtn->setEnabled(parameters.Telegramm_CB->currentIndex() != 0);
    const QString axis = parameters.Achsart_CB->currentText();
    if (axis == QStringLiteral("Rundachse") || axis == QStringLiteral("rotational movement")) {
        parameters.Label8->setEnabled(false);
        parameters.Weg_p_Um_ED->setEnabled(false);
        parameters.Label9->hide();
    }
    parameters.Lageist_ED->setEnabled(false);
    controlStates_->applyConnected();
    // A drive still busy with a traversing task from before gets its start bit taken away.
    for (int round = 0; round < kSettleRounds && !closeRequested(); ++round) {
        {
            const CriticalSectionLock lock = session_.link.hold();
            if (session_.link.statusWord() & status_word::kTraversingJobActive) {
                session_.link.setControlWordBits(cw::kEnableOperation, false);
            }
            SleepMilliseconds(kSettleRoundMs);
        }
        ProcessPendingEvents();
        // The automatic way refreshes the control-word display every round, while the manual way
        // does so once after the loop.
        if (automatic) {
            positionControl_->STW_CBChange();
        }
    }
    if (!automatic && !closeRequested()) {
        positionControl_->STW_CBChange();
    }
}

// Accepts whole numbers from 3 to 126. Example: "abc" shows IntNeeded and "127" shows IDtooBig.
// Either way the field is reset to 3.
void TMain_Frm::SlaveID_EDExit() {
    int address = 0;
    const char* key = nullptr;
    if (!ReadInteger(strip->SlaveID_ED->text(), address)) {
        key = "IntNeeded";
    } else if (address < kLowestAddress || address > kHighestAddress) {
        key = "IDtooBig";
    } else {
        return;
    }
    dialogs_.messageBox(Texts::text(key), QStringLiteral("Error"), MessageIcon::Stop,
                        MessageButtons::Ok);
    strip->SlaveID_ED->setText(QString::number(kLowestAddress));
}

void TMain_Frm::DeInit_BtnClick() {
    // compare_exchange records Connection only when nothing is pending. A pending Program close is
    // therefore not overwritten by this weaker request.
    if (openingConnection_) {
        // The opening under way still uses the thread and the facade; it gives way first. A
        // pending close of the whole program stays as it is.
        PendingClose none = PendingClose::None;
        pendingClose_.compare_exchange_strong(none, PendingClose::Connection);
        return;
    }
    // Termination is requested first, and the form is disabled with a wait cursor while the thread
    // ends.
    if (session_.cyclicThread) {
        session_.cyclicThread->terminate();
    }
    SetFormControlsEnabled(*this, false, Qt::WaitCursor);
    setStatusText(Texts::text(QStringLiteral("TerminateThread")));
    if (session_.cyclicThread) {
        // The thread is resumed so that a suspended thread can see the termination and finish.
        // Then it gets a 100 ms pause and is waited for before it is released.
        session_.cyclicThread->resume();
        SleepMilliseconds(kThreadEndPauseMs);
        session_.cyclicThread->waitFor();
        session_.cyclicThread.reset();
        // Display updates the ended thread left behind are dropped so they cannot show values of
        // the closed connection.
        cyclicDisplay_->discardPending();
    }
    setStatusText(Texts::text(QStringLiteral("Kommunikation_schliessen")));
    // Without a facade there is nothing to close. A close error is shown, but the teardown still
    // continues to the not-connected state.
    if (session_.link.facade() && session_.link.facade()->CloseInterface() != 0) {
        dialogs_.messageBox(Texts::text(QStringLiteral("Kommunikation_schliessen_Error")),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
    menu->Bussuche1->setEnabled(true);
    session_.link.replaceFacade(nullptr);
    setStatusText(Texts::text(QStringLiteral("Kommunikation_schliessen_OK")));
    controlStates_->applyNotConnected();
    setCursor(Qt::ArrowCursor);
    strip->SlvFnd_Lab->clear();
}

// Closes the interface but keeps the facade object; the next startAttempt replaces it, and the
// close result is ignored.
void TMain_Frm::endFacade() {
    if (TProfibus* facade = session_.link.facade()) {
        facade->CloseInterface();
    }
}
