/*
 * Tracks the drive's device state from the control word. apply() stores the word and steps the
 * states up to four times, so one word can pass through several states, and it returns the last
 * stop reaction that a step asked for. enterFault(), faultCleared() and restart() change the state
 * from outside the control word. statusBits() reports the state as bits together with the word's
 * coast-stop and quick-stop bits.
 */
#include "DeviceStateMachine.h"

namespace vdrive {

namespace {
constexpr std::uint16_t On = 0x0001;          // AUS 1 when low
constexpr std::uint16_t NoCoastStop = 0x0002; // AUS 2 when low
constexpr std::uint16_t NoQuickStop = 0x0004; // AUS 3 when low
constexpr std::uint16_t EnableOperation = 0x0008;
} // namespace

StopReaction DeviceStateMachine::apply(std::uint16_t controlWord) {
    m_controlWord = controlWord;
    StopReaction reaction = StopReaction::None;
    // For example, from SwitchingOnInhibited, with off already seen and the word 0x000F, the first
    // step reaches ReadyToSwitchOn and the second reaches OperationEnabled. The third step changes
    // nothing, and the loop breaks.
    for (int i = 0; i < 4; ++i) {
        const DeviceState before = m_state;
        const StopReaction r = step(controlWord);
        if (r != StopReaction::None) {
            reaction = r;
        }
        if (m_state == before) {
            break;
        }
        // Falling to SwitchingOnInhibited ends the chain. Off counts as seen only if this same
        // word has On low, so a word that keeps On set has to be followed by one with On low
        // before the drive switches on again.
        if (m_state == DeviceState::SwitchingOnInhibited) {
            m_offSeen = (controlWord & On) == 0;
            break;
        }
    }
    return reaction;
}

StopReaction DeviceStateMachine::step(std::uint16_t controlWord) {
    const bool on = (controlWord & On) != 0;
    const bool noCoast = (controlWord & NoCoastStop) != 0;
    const bool noQuick = (controlWord & NoQuickStop) != 0;
    const bool enable = (controlWord & EnableOperation) != 0;

    switch (m_state) {
    // Fault ignores the control word; only faultCleared() or restart() leave it.
    case DeviceState::Fault:
        return StopReaction::None;
    case DeviceState::SwitchingOnInhibited:
        m_offSeen = m_offSeen || !on;
        if (m_offSeen && noCoast && noQuick) {
            m_state = DeviceState::ReadyToSwitchOn;
        }
        return StopReaction::None;
    case DeviceState::ReadyToSwitchOn:
        // Coast stop or quick stop requested while no operation is enabled: the state drops to
        // SwitchingOnInhibited and no stop reaction is needed.
        if (!noCoast || !noQuick) {
            m_state = DeviceState::SwitchingOnInhibited;
        } else if (on) {
            m_state = enable ? DeviceState::OperationEnabled : DeviceState::SwitchedOn;
        }
        return StopReaction::None;
    case DeviceState::SwitchedOn:
        if (!noCoast || !noQuick) {
            m_state = DeviceState::SwitchingOnInhibited;
        } else if (!on) {
            m_state = DeviceState::ReadyToSwitchOn;
        } else if (enable) {
            m_state = DeviceState::OperationEnabled;
        }
        return StopReaction::None;
    case DeviceState::OperationEnabled:
        // The order of the checks sets their priority: coast stop, then quick stop, then On low (a
        // ramp stop), and last Enable low, which coasts into SwitchedOn.
        if (!noCoast) {
            m_state = DeviceState::SwitchingOnInhibited;
            return StopReaction::Coast;
        }
        if (!noQuick) {
            m_state = DeviceState::SwitchingOnInhibited;
            return StopReaction::QuickStop;
        }
        if (!on) {
            m_state = DeviceState::ReadyToSwitchOn;
            return StopReaction::Ramp;
        }
        if (!enable) {
            m_state = DeviceState::SwitchedOn;
            return StopReaction::Coast;
        }
        return StopReaction::None;
    }
    return StopReaction::None;
}

// Only a fault during enabled operation asks for a quick stop.
StopReaction DeviceStateMachine::enterFault() {
    const bool wasRunning = m_state == DeviceState::OperationEnabled;
    m_state = DeviceState::Fault;
    return wasRunning ? StopReaction::QuickStop : StopReaction::None;
}

// Clearing the fault also clears the seen off, so On must go low before the drive can switch on
// again.
void DeviceStateMachine::faultCleared() {
    if (m_state == DeviceState::Fault) {
        m_state = DeviceState::SwitchingOnInhibited;
        m_offSeen = false;
    }
}

void DeviceStateMachine::restart() {
    m_state = DeviceState::SwitchingOnInhibited;
    m_controlWord = 0;
    m_offSeen = false;
}

std::uint16_t DeviceStateMachine::statusBits() const {
    std::uint16_t bits = 0;
    switch (m_state) {
    case DeviceState::SwitchingOnInhibited:
        bits |= 0x0040;
        break;
    case DeviceState::ReadyToSwitchOn:
        bits |= 0x0001;
        break;
    case DeviceState::SwitchedOn:
        bits |= 0x0003;
        break;
    case DeviceState::OperationEnabled:
        bits |= 0x0007;
        break;
    case DeviceState::Fault:
        bits |= 0x0008;
        break;
    }
    // These bits mirror the stored control word, not the state, so they show in every state, Fault
    // included.
    if ((m_controlWord & NoCoastStop) != 0) {
        bits |= 0x0010;
    }
    if ((m_controlWord & NoQuickStop) != 0) {
        bits |= 0x0020;
    }
    return bits;
}

} // namespace vdrive
