/*
 * Handles the Position tab's controls: each handler reads an integer from its control, stores it
 * in the document and passes it to the drive link. Control-word bits and process data go to the
 * link at once, while parameter writes and commands that hold the bus are queued as bus steps with
 * optional before, onBus and then parts, and the then part updates the tab afterwards. Whether
 * set-points also travel as parameters depends on the session's external set-point mode and the
 * master telegram selection. connectControls wires the tab's controls to these handlers; the
 * Parameter tab's edits are optional and checked for null wherever they are used.
 */
#include "PositionControl.h"

#include "BusSession.h"
#include "BusStepQueue.h"
#include "ControlWord.h"
#include "DialogService.h"
#include "DriveLink.h"
#include "DriveParameters.h"
#include "FormHelpers.h"
#include "LeaveHandler.h"
#include "PkwErrorTexts.h"
#include "PositionTab.h"
#include "SetupCodes.h"
#include "StatusWordBits.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "Texts.h"
#include "TraversingTask.h"
#include "UiEvents.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// At most 21 off/on pulses of the acknowledge bit are tried, and only while the fault bit stays
// set.
constexpr int kAcknowledgeRounds = 21;
// Each wait is 11 passes of a 1 ms sleep plus event processing, so one round takes at least about
// 22 ms and all 21 rounds at least about 462 ms.
constexpr int kAcknowledgeWaitSteps = 11;

} // namespace

// Only references are stored, so the caller's objects must outlive this controller; the Parameter
// tab's edits stay null until setParameterTabControls is called.
PositionControl::PositionControl(BusSession& session, DriveLink& link, BusStepQueue& steps,
                                 TMyDocument& document, DialogService& dialogs, PositionTab& tab,
                                 const TRadioGroup& masterTelegram, QObject* parent)
    : QObject(parent), session_(session), link_(link), steps_(steps), document_(document),
      dialogs_(dialogs), tab_(tab), masterTelegram_(masterTelegram) {}

void PositionControl::setParameterTabControls(QLineEdit* target, QLineEdit* actualPosition) {
    parameterTarget_ = target;
    actualPosition_ = actualPosition;
}

// Every text handler goes through here, so a non-integer text always shows the same stop box and
// the caller returns without touching the document or the drive.
bool PositionControl::readInteger(const QString& text, int& value) {
    if (ReadInteger(text, value)) {
        return true;
    }
    dialogs_.messageBox(Texts::text(QStringLiteral("IntNeeded")), QStringLiteral("Error"),
                        MessageIcon::Stop, MessageButtons::Ok);
    return false;
}

// Set-points go as parameters unless the external set-point mode is on and a master telegram other
// than item 0 is chosen; for example, external mode with item 1 gives false, so only process data
// carries them.
bool PositionControl::usesParameterForSetPoints() const {
    return !session_.externalSetPointMode || masterTelegram_.itemIndex() == 0;
}

// The three target edits are switched together and the actual-position edit gets the opposite
// state; null Parameter-tab edits are skipped.
void PositionControl::enableTargetEdits(bool enabled) {
    for (QLineEdit* edit : {tab_.Sollpos_ED, parameterTarget_, tab_.Sollpos3_ED}) {
        if (edit) {
            edit->setEnabled(enabled);
        }
    }
    if (actualPosition_) {
        actualPosition_->setEnabled(!enabled);
    }
}

// Commands that need no bus are applied at once; the others run as a queue step whose stop check
// lets STOP break them off, and the edits follow only after the step.
void PositionControl::STW_CBChange() {
    const int command = tab_.STW_CB->currentIndex();
    if (!traversing_task::NeedsTheBus(command)) {
        // The stop request is made before the command is applied, so a step already running sees
        // it at its next check.
        if (command == traversing_task::kStopCommand) {
            steps_.requestStop();
        }
        traversing_task::ApplyCommand(link_, command);
        showCommand(command);
        return;
    }
    steps_.run({.onBus =
                    [this, command] {
                        traversing_task::ApplyCommand(link_, command,
                                                      [this] { return steps_.stopRequested(); });
                    },
                .then = [this, command] { showCommand(command); }});
}

void PositionControl::showCommand(int command) {
    // The edits are enabled only while no block is chosen (index 0 "--" or -1); a reference
    // command then disables them again, so reference always wins.
    if (tab_.BlockAus_CB->currentIndex() <= 0) {
        enableTargetEdits(true);
    }
    if (command == traversing_task::kReferenceCommand) {
        enableTargetEdits(false);
    }
}

void PositionControl::Sollpos_EDExit(QLineEdit& edit) {
    int target = 0;
    if (!readInteger(edit.text(), target)) {
        // A target the user did not mean must not reach the drive: the edit shows "0" and
        // nothing is sent.
        edit.setText(QStringLiteral("0"));
        return;
    }
    document_.SetTargetPosition(target);
    sendTarget(target);
}

void PositionControl::sendTarget(std::int32_t target) {
    // The new-set-point edge follows the target's write, for the command shown by then.
    const auto startNewTarget = [this] {
        if (tab_.STW_CB->currentIndex() == traversing_task::kStartCommand) {
            traversing_task::StartNewTarget(link_);
        }
    };
    // Without the parameter path nothing is written here, and only the edge is given, at once.
    if (!usesParameterForSetPoints()) {
        startNewTarget();
        return;
    }
    steps_.run({.onBus = [this, target] { link_.write(drive_parameter::kTargetPosition, target); },
                .then = startNewTarget});
}

// The write is queued with no then part, so a refusal of a limit is not shown on the tab.
void PositionControl::writeParameter(int code, std::int32_t value) {
    steps_.run({.onBus = [this, code, value] { link_.write(code, value); }});
}

void PositionControl::Sollgesch_EDExit() {
    const QString text = tab_.Sollgesch_ED->text();
    int percent = 0;
    if (!readInteger(text, percent)) {
        return;
    }
    if (!SetupCodes::RelativeSpeedAllowed(percent)) {
        // Beyond the drive's word the value would wrap into another speed.
        dialogs_.messageBox(Texts::text(QStringLiteral("SpeedRange")), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    // The document keeps the text as typed, the process data gets the converted speed at once, and
    // the parameter write follows only on the parameter path.
    document_.SetSpeedSetPoint(text);
    link_.setSpeedSetPoint(traversing_task::ProcessDataSpeed(percent));
    if (!usesParameterForSetPoints()) {
        return;
    }
    const std::int32_t value = SetupCodes::RelativeSpeedForLeave(percent);
    // The refusal is cleared before the write, so a refusal left by an earlier write cannot show
    // for this one.
    steps_.run({.before = [this] { session_.lastRefusal.reset(); },
                .onBus = [this, value] { link_.write(drive_parameter::kRelativeSpeed, value); },
                .then = [this] { showSpeedRefusal(); }});
}

// Only a refusal of the relative-speed parameter is shown, as "SpeedRefused (n)" with the error
// text as its tooltip, or an empty tooltip when no text is known; any other case passes empty
// texts, which restore the unit.
void PositionControl::showSpeedRefusal() {
    const std::optional<BusSession::ParameterRefusal>& refusal = session_.lastRefusal;
    if (refusal && refusal->parameter == drive_parameter::kRelativeSpeed) {
        tab_.showSpeedRefusal(
            Texts::text(QStringLiteral("SpeedRefused")) +
                QStringLiteral(" (%1)").arg(refusal->errorNumber),
            PkwErrorText(refusal->errorNumber, !Texts::english()).value_or(QString()));
    } else {
        tab_.showSpeedRefusal(QString(), QString());
    }
}

void PositionControl::maxSollstrom_EDExit() {
    int current = 0;
    if (!readInteger(tab_.maxSollstrom_ED->text(), current)) {
        return;
    }
    // The drive takes its current limit from the process data; it has no parameter for it.
    document_.SetCurrentLimit(current);
    link_.setCurrentLimit(current);
}

void PositionControl::BlockAus_CBChange() {
    const int block = tab_.BlockAus_CB->currentIndex();
    // A selected block (index above 0) disables the set-point edits and the target mark; because
    // the items are "--" followed by 1 to 19, the index is the block number, and "--" or no
    // selection sends block 0.
    const bool free = block <= 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             tab_.Sollpos_ED, parameterTarget_, tab_.Sollpos3_ED, tab_.Sollgesch_ED,
             tab_.maxSollstrom_ED, tab_.Bar->Sollpos_Img}) {
        if (control) {
            control->setEnabled(free);
        }
    }
    traversing_task::SelectBlock(link_, masterTelegram_.itemIndex() != 0, free ? 0 : block);
}

// The scale bounds are stored in the document only and never go to the drive; an invalid text
// leaves the stored value as it was.
void PositionControl::anfang_EDExit() {
    int start = 0;
    if (readInteger(tab_.anfang_ED->text(), start)) {
        document_.SetScaleStart(start);
    }
}

void PositionControl::ziel_EDExit() {
    int end = 0;
    if (readInteger(tab_.ziel_ED->text(), end)) {
        document_.SetScaleEnd(end);
    }
}

// The limit is stored first and then written as a queued parameter; the upper limit below works
// the same way.
void PositionControl::anfangEnd_EDExit(const QString& text) {
    int limit = 0;
    if (!readInteger(text, limit)) {
        return;
    }
    document_.SetLowerLimit(limit);
    writeParameter(drive_parameter::kLowerSoftwareLimit, limit);
}

void PositionControl::EndeEnd_EDExit(const QString& text) {
    int limit = 0;
    if (!readInteger(text, limit)) {
        return;
    }
    document_.SetUpperLimit(limit);
    writeParameter(drive_parameter::kUpperSoftwareLimit, limit);
}

// The mark's left edge is turned into a position on the document's current scale, then takes the
// same path as a typed value, so typing and dragging end in the same state.
void PositionControl::markReleased(PositionBar::Mark mark, int left) {
    const std::int32_t position =
        PositionBar::PositionAt(left, document_.ScaleStart(), document_.ScaleEnd());
    switch (mark) {
    case PositionBar::Mark::Target:
        document_.SetTargetPosition(position);
        sendTarget(position);
        break;
    case PositionBar::Mark::LowerLimit:
        document_.SetLowerLimit(position);
        writeParameter(drive_parameter::kLowerSoftwareLimit, position);
        break;
    case PositionBar::Mark::UpperLimit:
        document_.SetUpperLimit(position);
        writeParameter(drive_parameter::kUpperSoftwareLimit, position);
        break;
    }
}

// The bit stays set only while the button is held down.
void PositionControl::jog(std::uint16_t bit, bool pressed) {
    link_.setControlWordBits(bit, pressed);
}

void PositionControl::acknowledgeWait() {
    for (int step = 0; step < kAcknowledgeWaitSteps; ++step) {
        SleepMilliseconds(1);
        ProcessPendingEvents();
    }
}

// The button is disabled during the loop because the waits process events, so another click cannot
// start a second loop.
void PositionControl::Quittieren_BtnClick() {
    tab_.setCursor(Qt::WaitCursor);
    tab_.Quittieren_Btn->setEnabled(false);
    const auto faulted = [this] { return (link_.statusWord() & status_word::kFault) != 0; };
    // The fault bit is checked before each round, so when no fault is present at the click, no
    // pulse is sent.
    for (int round = 0; round < kAcknowledgeRounds && faulted(); ++round) {
        link_.setControlWordBits(control_word::kAcknowledge, false);
        acknowledgeWait();
        link_.setControlWordBits(control_word::kAcknowledge, true);
        acknowledgeWait();
    }
    tab_.unsetCursor();
    tab_.Quittieren_Btn->setEnabled(true);
    // The loop can end with the bit set, so it is cleared here and the next acknowledgement starts
    // from low.
    link_.setControlWordBits(control_word::kAcknowledge, false);
}

void PositionControl::connectControls() {
    PositionTab& t = tab_;
    PositionControl* control = this;
    // activated fires only on a user choice, so setting the index from code never sends a command.
    connect(t.STW_CB, &QComboBox::activated, control, &PositionControl::STW_CBChange);
    connect(t.BlockAus_CB, &QComboBox::activated, control, &PositionControl::BlockAus_CBChange);
    // Each lambda captures its own edit, so the shared handler reads the text of the edit that was
    // left.
    for (QLineEdit* target : {t.Sollpos_ED, t.Sollpos3_ED}) {
        LeaveHandler::attach(*target, [control, target] { control->Sollpos_EDExit(*target); });
    }
    LeaveHandler::attach(*t.Sollgesch_ED, [control] { control->Sollgesch_EDExit(); });
    LeaveHandler::attach(*t.maxSollstrom_ED, [control] { control->maxSollstrom_EDExit(); });
    LeaveHandler::attach(*t.anfang_ED, [control] { control->anfang_EDExit(); });
    LeaveHandler::attach(*t.ziel_ED, [control] { control->ziel_EDExit(); });
    connect(t.Bar, &PositionBar::markReleased, control, &PositionControl::markReleased);
    // The buttons' captions are the other way round: "+" is TipMinus_Btn.
    connect(t.TipMinus_Btn, &QPushButton::pressed, control,
            [control] { control->jog(control_word::kJogPositive, true); });
    connect(t.TipMinus_Btn, &QPushButton::released, control,
            [control] { control->jog(control_word::kJogPositive, false); });
    connect(t.TipPlus_Btn, &QPushButton::pressed, control,
            [control] { control->jog(control_word::kJogNegative, true); });
    connect(t.TipPlus_Btn, &QPushButton::released, control,
            [control] { control->jog(control_word::kJogNegative, false); });
    connect(t.Quittieren_Btn, &QPushButton::clicked, control,
            &PositionControl::Quittieren_BtnClick);
}
