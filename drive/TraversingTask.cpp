#include "TraversingTask.h"

#include "ControlWord.h"
#include "DriveLink.h"
#include "UiEvents.h"

#include <cmath>

namespace traversing_task {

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

void PulseOff(DriveLink& link, std::uint16_t bit) {
    const CriticalSectionLock lock = link.hold();
    link.setControlWordBits(bit, false);
    link.exchangeProcessData();
    SleepMilliseconds(kOffPulseMs);
    link.setControlWordBits(bit, true);
}

std::int32_t ProcessDataSpeed(int percent) {
    return static_cast<std::int32_t>(std::trunc(percent * 0.01 * 16384));
}

} // namespace traversing_task
