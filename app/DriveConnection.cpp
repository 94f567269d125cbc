/*
 * Opens and closes the bus communication with the drive and manages the life of the session's
 * cyclic and block-table threads. A click on Init leads through openConnection (typed address and
 * ident) or openAutomatically (bus scan and drive ident check) to establishConnection and then
 * settle. Blocking bus calls run off the user-interface thread. While busy_ is set, a request to
 * close is stored in pendingClose_; each step then checks givesWay or closeRequested and returns,
 * and the stored close runs once the operation ends. A connection close goes through
 * closeConnection, while the end of the program uses beginClose followed by finishClose.
 */
#include "DriveConnection.h"

#include "ConnectionStrip.h"
#include "ControlStates.h"
#include "ControlWord.h"
#include "CriticalSection.h"
#include "DialogService.h"
#include "DriveCodes.h"
#include "DriveParameters.h"
#include "FormHelpers.h"
#include "LeaveHandler.h"
#include "LiveListTable.h"
#include "MainMenu.h"
#include "NumberHelpers.h"
#include "OffUiThread.h"
#include "ParameterTransaction.h"
#include "ProgressIndicator.h"
#include "SetFormControlsEnabled.h"
#include "SlaveAddressError.h"
#include "StatusSink.h"
#include "StatusWordBits.h"
#include "StoredSettings.h"
#include "TRadioGroup.h"
#include "Texts.h"
#include "TraversingTask.h"
#include "UiDispatcher.h"
#include "UiEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

// Wait given to a resumed cyclic thread in closeConnection before the wait for it to end.
constexpr int kThreadEndPauseMs = 100;
// settle runs 100 rounds of 10 ms, each holding the bus lock, so about a second in all; the
// progress indicator counts these rounds.
constexpr int kSettleRounds = 100;
constexpr int kSettleRoundMs = 10;
// The bus is scanned up to three times; a close request stops further scans.
constexpr int kScanCount = 3;
// SlaveID_EDExit accepts only 3 to 126 inclusive and puts 3 in the field otherwise.
constexpr int kLowestAddress = 3;
constexpr int kHighestAddress = 126;
// The drive's own identification number, which the automatic way looks for.
const QString kDriveIdent = QStringLiteral("0793");
// Baud-rate codes up to 5 are below 1.5 MBaud (or the placeholder entry); the bus search needs
// at least code 6, 1500 kBaud.
constexpr int kSlowestSearchBaudRate = 6;

// Results of detectDrive. kForeignSlave reaches the default branch in openAutomatically.
enum DetectionResult {
    kGaveWay = -1,
    kDriveFound = 0,
    kNoSlave = 2,
    kHardwareFailed = 3,
    kForeignSlave = 4
};

// Keeps the low 16 bits as four upper-case hex digits, so 0xAB becomes "00AB".
QString IdentText(int ident) {
    return QString::number(ident & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// The response identifier of the parameter channel's error answer.
constexpr int kParameterErrorAnswer = 7;

} // namespace

DriveConnection::DriveConnection(QWidget& form, ConnectionStrip& strip, MainMenu& menu,
                                 ControlStates& states, StatusSink& status,
                                 ProgressIndicator& progress, DialogService& dialogs,
                                 ConnectionView& view)
    : form_(form), strip_(strip), menu_(menu), states_(states), status_(status),
      progress_(progress), dialogs_(dialogs), view_(view) {
    // The block-table thread waits for its first job; no cyclic thread and no facade yet.
    session_.blockTableThread = std::make_unique<TRefTabThread>();
    session_.accessFlag = 0;
    // The button and the menu item share one handler, so the busy_ guard covers both.
    connect(strip_.Init_Btn, &QPushButton::clicked, this, &DriveConnection::Init_BtnClick);
    connect(menu_.Init1, &QAction::triggered, this, &DriveConnection::Init_BtnClick);
    connect(strip_.DeInit_Btn, &QToolButton::clicked, this, &DriveConnection::DeInit_BtnClick);
    connect(menu_.Kommunikationschliessen1, &QAction::triggered, this,
            &DriveConnection::DeInit_BtnClick);
    connect(strip_.Auto_CB, &QCheckBox::clicked, this,
            [this](bool checked) { states_.applyAutoInit(checked); });
    connect(strip_.Interface_RGB, &TRadioGroup::itemClicked, this,
            &DriveConnection::Interface_RGBClick);
    // The address is checked whenever the field is left, not only when a connection opens.
    LeaveHandler::attach(*strip_.SlaveID_ED, [this] { SlaveID_EDExit(); });
}

DriveConnection::~DriveConnection() {
    // Without a close (the program ended at the first-start gate, or a test drops the window) the
    // threads still end before the objects they use.
    session_.blockTableThread.reset();
    session_.endCyclicThread();
    session_.link.replaceFacade(nullptr);
}

void DriveConnection::setTraceSink(TraceSink* sink) {
    // A null sink falls back to droppingTrace_, so DrainTraceQueues never needs to check trace_.
    trace_ = sink ? sink : &droppingTrace_;
}

void DriveConnection::setStatusText(const QString& text) {
    status_.setStatusText(text);
}

void DriveConnection::Init_BtnClick() {
    // A click that was queued while the communication opened or closed.
    if (busy_) {
        return;
    }
    busy_ = true;
    states_.applyOpening();
    progress_.begin(0);
    // Runs both on normal return and before an exception is rethrown, so busy_ and settling_ are
    // always cleared and a close queued during the opening still runs. An established connection
    // (thread resumed) keeps the opening state.
    const auto ended = [this] {
        progress_.end();
        busy_ = false;
        settling_ = false;
        if (session_.cyclicThread && !session_.cyclicThread->isSuspended()) {
            states_.keepOpening();
        } else {
            states_.endOpening();
        }
        runPendingClose();
    };
    try {
        openConnection();
    } catch (...) {
        ended();
        throw;
    }
    ended();
}

// When this returns true, the caller abandons the opening at once, with no error box, and leaves
// the rest to the stored close.
bool DriveConnection::givesWay() {
    if (!closeRequested()) {
        return false;
    }
    form_.unsetCursor();
    return true;
}

// Overwrites a pending connection close. While the settle rounds run, the enable bit is cleared so
// the drive stops with the next exchange.
void DriveConnection::requestProgramClose() {
    pendingClose_ = PendingClose::Program;
    if (settling_) {
        session_.link.setControlWordBits(control_word::kEnableOperation, false);
    }
}

// Other operations claim busy_ here; with false returned they must not run.
bool DriveConnection::beginOperation() {
    if (busy_) {
        return false;
    }
    busy_ = true;
    return true;
}

void DriveConnection::endOperation() {
    busy_ = false;
    if (pendingClose_ != PendingClose::None) {
        // Queued so the close runs after the caller has returned to the event loop, not inside its
        // operation.
        QMetaObject::invokeMethod(this, &DriveConnection::runPendingClose, Qt::QueuedConnection);
    }
}

void DriveConnection::runPendingClose() {
    // exchange clears the request, so each stored close runs at most once.
    switch (pendingClose_.exchange(PendingClose::None)) {
    case PendingClose::Program:
        view_.closeWindow();
        break;
    case PendingClose::Connection:
        DeInit_BtnClick();
        break;
    case PendingClose::None:
        break;
    }
}

void DriveConnection::openConnection() {
    // A negative index means no interface is chosen.
    if (strip_.Interface_RGB->itemIndex() < 0) {
        dialogs_.messageBox(Texts::text(QStringLiteral("No_Interface")), QStringLiteral("error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    if (strip_.Auto_CB->isChecked()) {
        openAutomatically();
        form_.unsetCursor();
        return;
    }
    // The facade family is the list index plus one.
    if (strip_.Interface_RGB->itemIndex() + 1 == TProfibus::kFamilySerial) {
        // Stored for the bus scan and the command line; the connection takes the field's device.
        StoredSettings settings;
        settings.setSerialDevice(strip_.SerialDevice_CB->currentText().trimmed());
        settings.flush();
    }
    if (!startAttempt(strip_.Interface_RGB->itemIndex() + 1, false)) {
        return;
    }

    TProfibus& facade = *session_.link.facade();
    // Each blocking call runs off the user-interface thread and is followed by givesWay, because a
    // close may have been requested meanwhile.
    const int opened = ResultOffUiThread([&facade] { return facade.OpenInterface(); });
    if (givesWay()) {
        return;
    }
    // endFacade closes the interface but leaves the facade in the link.
    if (opened != 0) {
        reportInterfaceError(opened);
        endFacade();
        form_.unsetCursor();
        return;
    }
    int address = 0;
    if (strip_.SlaveID_ED->text().isEmpty() || strip_.RadioGroup1->itemIndex() < 0 ||
        !ReadInteger(strip_.SlaveID_ED->text(), address)) {
        reportMissingAddress();
        endFacade();
        return;
    }
    const int slaveResult =
        ResultOffUiThread([&facade, address] { return facade.OpenSlave(address); });
    if (givesWay()) {
        return;
    }
    // beginClose reads from the drive only when this is true.
    slaveOpened_ = slaveResult == 0;
    if (slaveResult != 0) {
        // Only codes 1 to 23 get a named message: 23 gives 22, not above 22, while 24 gives 23,
        // and -1 wraps to a huge unsigned value, so both go to the generic box.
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
            strip_.Init_Btn->setEnabled(true);
        }
        endFacade();
        form_.unsetCursor();
        return;
    }
    const int ident =
        ResultOffUiThread([&facade, address] { return facade.ReadIdentNumber(address); });
    if (givesWay()) {
        return;
    }
    // An ident of 0 means the address gave no answer.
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
        strip_.Init_Btn->setEnabled(true);
        strip_.SlaveID_ED->setEnabled(true);
        form_.unsetCursor();
        endFacade();
        return;
    }
    // The comparison is on the text, so "793" typed for 0x0793 does not match.
    if (IdentText(ident) != strip_.IDNum_ED->text()) {
        dialogs_.messageBox(Texts::text(QStringLiteral("BadID")), QStringLiteral("Fehler"),
                            MessageIcon::Stop, MessageButtons::Ok);
        form_.unsetCursor();
        return;
    }
    // Reached only with the interface and the slave open and a matching ident.
    establishConnection(address, false);
    form_.unsetCursor();
}

// Returns false only when the address is missing. The old cyclic thread is ended and waited for
// before its facade is dropped, and a fresh thread is built before the new facade, so nothing
// reads through a destroyed facade.
bool DriveConnection::startAttempt(int family, bool automatic) {
    dpErrorNames_.prepareForConnection();
    slaveOpened_ = false;
    form_.setCursor(Qt::WaitCursor);
    setStatusText(Texts::text(QStringLiteral("Initialize")));

    // The old thread's body reads through the old facade: it ends first, with the display updates
    // it left pending. Once asked to end, its hand-overs to the window give up.
    if (TTimerThread* old = session_.cyclicThread.get()) {
        old->terminate();
        RunOffUiThread([old] { old->waitFor(); });
        session_.cyclicThread.reset();
    }
    // Values the old thread had posted would belong to the old connection.
    view_.discardCyclicValues();
    session_.link.replaceFacade(nullptr);
    session_.cyclicThread = std::make_shared<TTimerThread>(*this);
    // The new thread takes the scale from the document view.
    view_.refreshFromDocument();
    try {
        if (automatic) {
            raiseSearchBaudRate();
        }
        // Only the serial family gets a device name, taken from the field rather than from the
        // stored settings.
        session_.link.replaceFacade(std::make_unique<TProfibus>(
            family, *this,
            family == TProfibus::kFamilySerial
                ? std::optional(strip_.SerialDevice_CB->currentText().trimmed())
                : std::nullopt));
    } catch (const SlaveAddressError&) {
        reportMissingAddress();
        return false;
    } catch (...) {
        form_.unsetCursor();
        throw;
    }
    if (automatic) {
        session_.link.facade()->SetTelegramType(1);
        setStatusText(Texts::text(QStringLiteral("InitHwSlave")));
    }
    return true;
}

// For example, a stored code of 3 becomes 6, while 7 is left as it is.
void DriveConnection::raiseSearchBaudRate() {
    StoredSettings settings;
    if (settings.requiredBaudRate() < kSlowestSearchBaudRate) {
        settings.setBaudRate(kSlowestSearchBaudRate);
        settings.flush();
    }
}

void DriveConnection::reportMissingAddress() {
    dialogs_.messageBox(Texts::text(QStringLiteral("EnterSlaveID")), QStringLiteral("Error"),
                        MessageIcon::Stop, MessageButtons::Ok);
    form_.unsetCursor();
}

void DriveConnection::reportInterfaceError(int code) {
    // Codes 2 and 10 share one text; every code other than 2, 9 and 10 gets the general one.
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

void DriveConnection::openAutomatically() {
    // The automatic way always uses the ifak family.
    if (!startAttempt(TProfibus::kFamilyIfak, true)) {
        return;
    }
    switch (detectDrive()) {
    case kDriveFound:
        break;
    case kGaveWay:
        return;
    case kNoSlave:
        dialogs_.messageBox(Texts::text(QStringLiteral("NoSlaveFound")), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    case kHardwareFailed:
        dialogs_.messageBox(QStringLiteral("Error initalizing Hardware"), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    default:
        dialogs_.messageBox(QStringLiteral("No FeldrunSlave"), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }

    // A read that was not answered leaves the answer before in the last received telegram, and
    // the drop-down follows that one as it always has.
    PPO2 answer;
    const int read = ResultOffUiThread([this, &answer] {
        // The lock covers the read and the copy of the received telegram, so no other exchange can
        // replace it in between.
        const CriticalSectionLock lock = session_.link.hold();
        const int result = session_.link.read(drive_parameter::kSlaveTelegram, 0, false).result;
        answer = session_.link.received();
        return result;
    });
    // A cancelled read ends the opening without a message.
    if (read == kTransactionCancelled || givesWay()) {
        return;
    }
    // The drive's answer counts from 1 and the list from 0, so a PWE2 of 2 selects index 1.
    view_.setSlaveTelegram(answer.PWE2 - 1);
    if (view_.slaveTelegram() != strip_.RadioGroup1->itemIndex()) {
        // The drive restarts with the reset code and is opened again with PPO1.
        RunOffUiThread([this] {
            session_.link.write(drive_parameter::kReset, drive_codes::kDefaultResetCode);
        });
        if (givesWay()) {
            return;
        }
        setStatusText(Texts::text(QStringLiteral("switchPPO1")));
        // The cyclic thread already exists (idle until the connection stands): the facade is
        // swapped under its bus lock.
        slaveOpened_ = false;
        // The old facade is released before the new one is built.
        session_.link.replaceFacade(nullptr);
        session_.link.replaceFacade(std::make_unique<TProfibus>(TProfibus::kFamilyIfak, *this));
        session_.link.facade()->SetTelegramType(0);
        strip_.RadioGroup1->setItemIndex(session_.link.facade()->telegramType());
        view_.masterTelegramChosen();
        // Only a give-way stops here; any other result goes on to establishConnection.
        if (detectDrive() == kGaveWay) {
            return;
        }
    }
    int address = 0;
    // detectDrive has already written the found address into this field.
    ReadInteger(strip_.SlaveID_ED->text(), address);
    establishConnection(address, true);
}

int DriveConnection::detectDrive() {
    LiveListTable liveList;
    TProfibus& facade = *session_.link.facade();
    const int opened = ResultOffUiThread([&facade] { return facade.OpenInterface(); });
    if (givesWay()) {
        return kGaveWay;
    }
    if (opened != 0) {
        reportInterfaceError(opened);
        endFacade();
        form_.unsetCursor();
        return kHardwareFailed;
    }
    RunOffUiThread([this, &facade, &liveList] {
        // closeRequested is checked between scans, so a close does not wait for all three.
        for (int scan = 0; scan < kScanCount && !closeRequested(); ++scan) {
            facade.ScanBus(liveList);
        }
    });
    if (givesWay()) {
        return kGaveWay;
    }
    const std::optional<int> found =
        liveList.lastSlaveAddress(Texts::text(QStringLiteral("LLSlave")));
    if (!found) {
        return kNoSlave;
    }
    const int address = *found;
    strip_.SlaveID_ED->setText(QString::number(address));
    // The facade uses the found address from here on.
    facade.setSlaveAddress(address);
    const int ident = ResultOffUiThread([&facade, address] {
        // Only the ident decides success; the result of OpenSlave is not used.
        facade.OpenSlave(address);
        return facade.ReadIdentNumber(address);
    });
    // Set before givesWay, so a close that comes now still knows whether a slave answered.
    slaveOpened_ = ident != 0;
    if (givesWay()) {
        return kGaveWay;
    }
    if (ident == 0) {
        dialogs_.messageBox(Texts::text(QStringLiteral("NoSlaveatID1")) + QLatin1Char(' ') +
                                QString::number(address) + QLatin1Char(' ') +
                                Texts::text(QStringLiteral("NoSlaveatID2")),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
        strip_.Init_Btn->setEnabled(true);
        strip_.SlaveID_ED->setEnabled(true);
        form_.unsetCursor();
        endFacade();
        return kNoSlave;
    }
    // Unlike the typed path, this compares with the fixed drive ident, not with IDNum_ED.
    if (IdentText(ident) != kDriveIdent) {
        dialogs_.messageBox(Texts::text(QStringLiteral("BadID")), QStringLiteral("Fehler"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return kForeignSlave;
    }
    return kDriveFound;
}

// Order: setup upload, control word, form enabled, thread resumed in the page's mode, fields
// locked, then settle. A close request between steps leaves the rest undone.
void DriveConnection::establishConnection(int address, bool automatic) {
    namespace cw = control_word;
    states_.applyEstablishing();
    strip_.SlvFnd_Lab->setText(Texts::text(QStringLiteral("SlvFnd_Lab")) + QLatin1Char(' ') +
                               QString::number(address));
    view_.uploadSetupParameters();
    if (closeRequested()) {
        return;
    }
    session_.link.setControlWord(static_cast<std::int16_t>(cw::kConnected));
    SetFormControlsEnabled(form_, true, Qt::ArrowCursor);
    if (closeRequested()) {
        return;
    }
    // From here the thread exchanges with the drive, which makes Init_BtnClick keep the opening
    // state.
    session_.cyclicThread->resume();
    session_.cyclicThread->setMode(view_.monitoringPageShown() ? TTimerThread::kMonitoringMode
                                                               : TTimerThread::kIdleMode);
    view_.lockUploadedFields();
    states_.applyConnected();
    settle(automatic);
}

// Each round clears the enable bit if a traversing job is still active, then sleeps while holding
// the bus lock. The automatic way applies the chosen command every round, the typed way once after
// the rounds. A command of -1 means none was applied.
void DriveConnection::settle(bool automatic) {
    namespace cw = control_word;
    const std::function<bool()> stopped = [this] { return settlingStopped(); };
    int command = -1;
    progress_.begin(kSettleRounds);
    // A drive still busy with a traversing task from before gets its start bit taken away.
    settling_ = true;
    RunOffUiThread([&] {
        for (int round = 0; round < kSettleRounds && !stopped(); ++round) {
            {
                const CriticalSectionLock lock = session_.link.hold();
                if (session_.link.statusWord() & status_word::kTraversingJobActive) {
                    session_.link.setControlWordBits(cw::kEnableOperation, false);
                }
                SleepMilliseconds(kSettleRoundMs);
            }
            if (automatic && !stopped()) {
                command = applyChosenCommand();
            }
            progress_.report(round + 1);
        }
        if (!automatic && !stopped()) {
            command = applyChosenCommand();
        }
        if (stopped()) {
            // Whatever the rounds had applied, no traversing task goes on after the close.
            session_.link.setControlWordBits(cw::kEnableOperation, false);
            // The exchange is done here so the cleared bit reaches the drive before the close goes
            // on.
            session_.link.exchangeProcessData();
        }
    });
    settling_ = false;
    if (stopped()) {
        return;
    }
    view_.showControlWordCommand(command);
}

int DriveConnection::applyChosenCommand() {
    int command = -1;
    // The user may pick another command while the rounds run.
    UiDispatcher::runAndWait([this, &command] { command = view_.controlWordCommand(); });
    traversing_task::ApplyCommand(session_.link, command, [this] { return settlingStopped(); });
    return command;
}

void DriveConnection::SlaveID_EDExit() {
    int address = 0;
    const char* key = nullptr;
    // A non-integer and an out-of-range address get different texts but the same reset to 3.
    if (!ReadInteger(strip_.SlaveID_ED->text(), address)) {
        key = "IntNeeded";
    } else if (address < kLowestAddress || address > kHighestAddress) {
        key = "IDtooBig";
    } else {
        return;
    }
    dialogs_.messageBox(Texts::text(key), QStringLiteral("Error"), MessageIcon::Stop,
                        MessageButtons::Ok);
    strip_.SlaveID_ED->setText(QString::number(kLowestAddress));
}

void DriveConnection::DeInit_BtnClick() {
    if (busy_) {
        // The opening under way still uses the thread and the facade; it gives way first. A
        // pending close of the whole program stays as it is.
        PendingClose none = PendingClose::None;
        // Records a connection close only if nothing is pending, so a program close is never
        // lowered to a connection close.
        pendingClose_.compare_exchange_strong(none, PendingClose::Connection);
        // The next exchange of whichever thread carries it; the rounds see the close at once.
        if (settling_) {
            session_.link.setControlWordBits(control_word::kEnableOperation, false);
        }
        return;
    }
    busy_ = true;
    closeConnection();
    busy_ = false;
    // A close of the program that came meanwhile; a second close of the communication is done.
    if (pendingClose_.exchange(PendingClose::None) == PendingClose::Program) {
        view_.closeWindow();
    }
}

void DriveConnection::closeConnection() {
    // Asked to end before the form is disabled, so its pending hand-overs to the window give up.
    if (session_.cyclicThread) {
        session_.cyclicThread->terminate();
    }
    SetFormControlsEnabled(form_, false, Qt::WaitCursor);
    setStatusText(Texts::text(QStringLiteral("TerminateThread")));
    if (TTimerThread* thread = session_.cyclicThread.get()) {
        RunOffUiThread([thread] {
            // A suspended thread is resumed so it can see the end request and finish; otherwise
            // waitFor would not return.
            thread->resume();
            SleepMilliseconds(kThreadEndPauseMs);
            thread->waitFor();
        });
        session_.cyclicThread.reset();
        view_.discardCyclicValues();
    }
    setStatusText(Texts::text(QStringLiteral("Kommunikation_schliessen")));
    // Runs after the thread has ended, so no exchange is under way while the interface closes.
    if (session_.link.facade() && session_.link.facade()->CloseInterface() != 0) {
        dialogs_.messageBox(Texts::text(QStringLiteral("Kommunikation_schliessen_Error")),
                            QStringLiteral("Error"), MessageIcon::Stop, MessageButtons::Ok);
    }
    menu_.Bussuche1->setEnabled(true);
    session_.link.replaceFacade(nullptr);
    slaveOpened_ = false;
    setStatusText(Texts::text(QStringLiteral("Kommunikation_schliessen_OK")));
    states_.applyNotConnected();
    form_.setCursor(Qt::ArrowCursor);
    strip_.SlvFnd_Lab->clear();
}

void DriveConnection::endFacade() {
    // Leaves the facade in place; startAttempt or closeConnection replaces it.
    if (TProfibus* facade = session_.link.facade()) {
        facade->CloseInterface();
    }
}

void DriveConnection::Interface_RGBClick() {
    // The automatic way exists for the ifak family only.
    if (strip_.Interface_RGB->itemIndex() >= 1) {
        strip_.Auto_CB->setChecked(false);
        strip_.Auto_CB->setEnabled(false);
        states_.applyAutoInit(false);
    } else {
        strip_.Auto_CB->setEnabled(true);
    }
}

// Leaving the block-table page stops its thread. The return value tells whether a cyclic thread
// exists to take the mode.
bool DriveConnection::pageShown(bool blockTablePage, bool monitoringPage) {
    if (session_.blockTableThread && !blockTablePage) {
        session_.blockTableThread->suspend();
        session_.blockTableThread->setStopFlag(1);
    }
    if (!session_.cyclicThread) {
        return false;
    }
    session_.cyclicThread->setMode(monitoringPage ? TTimerThread::kMonitoringMode
                                                  : TTimerThread::kIdleMode);
    return true;
}

// Ends both threads without waiting; finishClose waits for them. The block-table thread must still
// exist, as the constructor created it.
void DriveConnection::beginClose() {
    TTimerThread* cyclic = session_.cyclicThread.get();
    TRefTabThread* blockTable = session_.blockTableThread.get();
    if (cyclic) {
        cyclic->setMode(TTimerThread::kIdleMode);
    }
    blockTable->setStopFlag(1);
    // An opening that gave way before the slave answered leaves the interface with no slave to
    // exchange with, where a read would wait for the card in vain.
    if (slaveOpened_) {
        // Under the bus lock, the enable bit is cleared and a read is issued so the cleared bit
        // goes out before the threads end.
        const CriticalSectionLock lock = session_.link.hold();
        session_.link.setControlWordBits(control_word::kEnableOperation, false);
        session_.link.read(drive_parameter::kActualPosition, 0, true);
    }
    // Each thread is resumed before it is terminated, so a suspended thread can reach its end.
    blockTable->resume();
    blockTable->setStopFlag(1);
    blockTable->terminate();
    blockTable->setDoneFlag(1);
    if (cyclic) {
        cyclic->resume();
        cyclic->terminate();
    }
}

// Call after beginClose; each thread is waited for before it is destroyed.
void DriveConnection::finishClose() {
    if (session_.blockTableThread) {
        session_.blockTableThread->waitFor();
        session_.blockTableThread.reset();
    }
    if (session_.cyclicThread) {
        session_.cyclicThread->waitFor();
        session_.cyclicThread.reset();
        view_.discardCyclicValues();
    }
}

int DriveConnection::telegramSelection() const {
    return strip_.RadioGroup1->itemIndex();
}

QString DriveConnection::slaveAddressText() const {
    return strip_.SlaveID_ED->text();
}

void DriveConnection::showParameterError(const PPO2& answer) {
    // Runs on the user-interface thread with a copy of the answer (a worker's refusal is posted
    // here), so it never waits for the bus lock: a worker may hold that lock while it waits for
    // this thread to show a box.
    const int identifier = (static_cast<std::uint16_t>(answer.PKE) >> 12) & 0xF;
    if (identifier == kParameterErrorAnswer) {
        session_.lastRefusal = BusSession::ParameterRefusal{
            answer.PKE & 0x0FFF, static_cast<std::uint16_t>(answer.PWE2)};
    }
    view_.showParameterError(answer);
}

void DriveConnection::ShowCyclicValues() {
    TTimerThread* thread = session_.cyclicThread.get();
    if (!thread) {
        return;
    }
    CyclicValuesDisplay::Snapshot snapshot;
    // The thread's values are copied into a snapshot, so the view does not read the thread while
    // showing them.
    snapshot.values = thread->values();
    snapshot.actualPosition = thread->actualPosition();
    snapshot.statusBarText = thread->statusBarText();
    view_.presentCyclicValues(std::move(snapshot));
    // The thread follows the telegram list's current selection on every display update.
    thread->setTelegramType(strip_.RadioGroup1->itemIndex());
    DrainTraceQueues();
    ProcessPendingEvents();
}

void DriveConnection::DrainTraceQueues() {
    TTimerThread* thread = session_.cyclicThread.get();
    if (!thread) {
        return;
    }
    TraceQueues& queues = thread->traceQueues();
    // Sent and received telegrams are taken in turn, with pending events processed after each, so
    // the window stays responsive until both queues are empty.
    while (!queues.empty()) {
        if (const std::optional<PPO2> sent = queues.takeSent()) {
            trace_->TraceSent(*sent, 1);
        }
        ProcessPendingEvents();
        if (const std::optional<PPO2> received = queues.takeReceived()) {
            trace_->TraceReceived(*received, 1);
        }
        ProcessPendingEvents();
    }
}
