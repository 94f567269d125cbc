/*
 * Turns traversing commands into control-word changes on a DriveLink. Start, stop and new-target
 * edit the outgoing control word, block selection sets an outgoing process-data word, and the OFF
 * commands pulse one bit low for a while. The reference, OFF and pulse paths hold the link's lock
 * across their several steps.
 */
#include "TraversingTask.h"

#include "ControlWord.h"
#include "DriveLink.h"
#include "StatusWordBits.h"
#include "UiEvents.h"

#include <cmath>

namespace traversing_task {

namespace {

constexpr int kReferencePauseMs = 10;
constexpr int kPauseSliceMs = 10;

std::int16_t Started(std::int16_t word) {
    namespace cw = control_word;
    // The new-set-point bit is toggled rather than set, so every start flips it once.
    return cw::Toggle(
        cw::Set(cw::Clear(word, cw::kReference), cw::kEnableOperation | cw::kNoIntermediateStop),
        cw::kNewSetPoint);
}

std::int16_t Stopped(std::int16_t word) {
    return control_word::Clear(word, control_word::kReference | control_word::kEnableOperation);
}

} // namespace

void Start(DriveLink& link) {
    link.changeControlWord(Started);
}

void Stop(DriveLink& link) {
    link.changeControlWord(Stopped);
}

void StartNewTarget(DriveLink& link) {
    link.changeControlWord([](std::int16_t word) {
        return static_cast<std::int16_t>(
            control_word::AfterNewTarget(static_cast<std::uint16_t>(word)));
    });
}

void SelectBlock(DriveLink& link, bool ppo2, int block) {
    // The block number goes into the high byte: block 3 gives 0x0300.
    link.setOutgoingWord(ppo2 ? &PPO2::PZD6 : &PPO2::PZD2, static_cast<std::int16_t>(block << 8));
}

// The bit is cleared and sent at once, kept low for about kOffPulseMs in 10 ms slices checking
// stopped before each, then set again; a stop ends the pulse early.
void PulseOff(DriveLink& link, std::uint16_t bit, const std::function<bool()>& stopped) {
    if (stopped && stopped()) {
        return;
    }
    const CriticalSectionLock lock = link.hold();
    link.setControlWordBits(bit, false);
    link.exchangeProcessData();
    for (int paused = 0; paused < kOffPulseMs && !(stopped && stopped()); paused += kPauseSliceMs) {
        SleepMilliseconds(kPauseSliceMs);
    }
    link.setControlWordBits(bit, true);
}

bool NeedsTheBus(int command) {
    return command == kReferenceCommand || command == kOff1Command || command == kOff2Command ||
           command == kOff3Command;
}

void ApplyCommand(DriveLink& link, int command, const std::function<bool()>& stopped) {
    namespace cw = control_word;
    switch (command) {
    case kReferenceCommand: {
        const CriticalSectionLock lock = link.hold();
        link.changeControlWord([](std::int16_t word) {
            return cw::Clear(word, cw::kReference | cw::kEnableOperation);
        });
        link.setReceivedWord(&PPO2::PZD1,
                             cw::Set(link.received().PZD1, status_word::kTraversingJobActive));
        SleepMilliseconds(kReferencePauseMs);
        link.setControlWordBits(cw::kReference, true);
        break;
    }
    case kStartCommand:
        Start(link);
        break;
    case kStopCommand:
        Stop(link);
        break;
    case kOff1Command:
    case kOff2Command:
    case kOff3Command: {
        // Indexed by command - kOff1Command, so the three OFF commands must have consecutive
        // values in this order.
        const std::uint16_t bits[] = {cw::kOff1, cw::kOff2, cw::kOff3};
        const CriticalSectionLock lock = link.hold();
        link.setControlWordBits(cw::kReference, false);
        PulseOff(link, bits[command - kOff1Command], stopped);
        break;
    }
    case kIntermediateStopCommand:
        link.changeControlWord([](std::int16_t word) {
            return cw::Clear(word, cw::kReference | cw::kNoIntermediateStop);
        });
        break;
    default:
        link.setControlWordBits(cw::kReference, false);
        break;
    }
}

// Scales a percentage to 16384 at 100 %: 50 gives 8192, 33 gives 5406 (from 5406.72), -33 gives
// -5406.
std::int32_t ProcessDataSpeed(int percent) {
    return static_cast<std::int32_t>(std::trunc(percent * 0.01 * 16384));
}

} // namespace traversing_task
