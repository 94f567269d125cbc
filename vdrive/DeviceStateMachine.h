#pragma once

#include <cstdint>

namespace vdrive {

enum class DeviceState {
    SwitchingOnInhibited,
    ReadyToSwitchOn,
    SwitchedOn,
    OperationEnabled,
    Fault,
};

// How the motion has to come to rest after a transition.
enum class StopReaction {
    None,
    Ramp,      // AUS 1: the normal deceleration
    Coast,     // AUS 2 or pulses disabled: no torque, at once
    QuickStop, // AUS 3: the quick-stop deceleration
};

// The PROFIdrive device state machine, driven by the control word. Switching on is inhibited
// after power-up, a coast or quick stop and an acknowledged fault, until the control word's
// bit 0 has been low; a control word that then asks for operation passes through the states
// in one step.
class DeviceStateMachine {
public:
    // Applies one control word; returns how a running motion must stop (None if it may go on).
    StopReaction apply(std::uint16_t controlWord);
    StopReaction enterFault();
    // The fault memory holds no active fault any more: the drive inhibits switching on again.
    void faultCleared();
    void restart();

    DeviceState state() const { return m_state; }
    // Status word bits 0..6 for the state and the last control word.
    std::uint16_t statusBits() const;

private:
    StopReaction step(std::uint16_t controlWord);

    DeviceState m_state = DeviceState::SwitchingOnInhibited;
    std::uint16_t m_controlWord = 0;
    bool m_offSeen = false; // bit 0 was low since switching on was inhibited
};

} // namespace vdrive
