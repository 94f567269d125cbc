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

} // namespace

void Start(DriveLink& link) {
    namespace cw = control_word;
    const CriticalSectionLock lock = link.hold();
    const std::int16_t word = cw::Clear(link.controlWord(), cw::kReference);
    link.setControlWord(cw::Toggle(cw::Set(word, cw::kEnableOperation | cw::kNoIntermediateStop),
                                   cw::kNewSetPoint));
}

void Stop(DriveLink& link) {
    namespace cw = control_word;
    const CriticalSectionLock lock = link.hold();
    link.setControlWord(cw::Clear(link.controlWord(), cw::kReference | cw::kEnableOperation));
}

void StartNewTarget(DriveLink& link) {
    const CriticalSectionLock lock = link.hold();
    link.setControlWord(static_cast<std::int16_t>(
        control_word::AfterNewTarget(static_cast<std::uint16_t>(link.controlWord()))));
}

void SelectBlock(DriveLink& link, bool ppo2, int block) {
    link.setOutgoingWord(ppo2 ? &PPO2::PZD6 : &PPO2::PZD2, static_cast<std::int16_t>(block << 8));
}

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

void ApplyCommand(DriveLink& link, int command, const std::function<bool()>& stopped) {
    namespace cw = control_word;
    const CriticalSectionLock lock = link.hold();
    const std::int16_t word = cw::Clear(link.controlWord(), cw::kReference);
    link.setControlWord(word);
    switch (command) {
    case kReferenceCommand:
        link.setControlWord(cw::Clear(word, cw::kEnableOperation));
        link.setReceivedWord(&PPO2::PZD1,
                             cw::Set(link.received().PZD1, status_word::kTraversingJobActive));
        SleepMilliseconds(kReferencePauseMs);
        link.setControlWordBits(cw::kReference, true);
        break;
    case kStartCommand:
        Start(link);
        break;
    case kStopCommand:
        Stop(link);
        break;
    case kOff1Command:
        PulseOff(link, cw::kOff1, stopped);
        break;
    case kOff2Command:
        PulseOff(link, cw::kOff2, stopped);
        break;
    case kOff3Command:
        PulseOff(link, cw::kOff3, stopped);
        break;
    case kIntermediateStopCommand:
        link.setControlWord(cw::Clear(word, cw::kNoIntermediateStop));
        break;
    default:
        break;
    }
}

std::int32_t ProcessDataSpeed(int percent) {
    return static_cast<std::int32_t>(std::trunc(percent * 0.01 * 16384));
}

} // namespace traversing_task
