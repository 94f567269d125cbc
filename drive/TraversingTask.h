#pragma once

#include <cstdint>
#include <functional>

class DriveLink;

// The control-word steps that start and stop the drive's traversing tasks, as the Position tab
// and the command line give them. Each changes the outgoing telegram in one step, without waiting
// for an exchange of another thread; the next exchange carries it to the drive.
namespace traversing_task {

// "START": bit 11 cleared, the start bit (4) and bit 5 set, bit 6 toggled. The edge of bit 6
// starts the selected block, or the task to the target when no block is selected.
void Start(DriveLink& link);
// "STOP": bit 11 and the start bit cleared; the drive ends a running task.
void Stop(DriveLink& link);
// A new target while "START" is selected: the word alternates between the two base words, so the
// drive sees an edge of bit 6 whatever other bits were set before.
void StartNewTarget(DriveLink& link);
// The block-selection word, block << 8: word 6 of the process data with PPO2, word 2 with PPO1.
// Block 0 selects none, so the next start runs the task to the target.
void SelectBlock(DriveLink& link, bool ppo2, int block);
// "AUS 1" (bit 0), "AUS 2" (bit 1) or "AUS 3" (bit 2): the bit low in exactly one exchange,
// high again after a pause, the bus held throughout. A drive that inhibits switching on (after
// power-up, a coast or quick stop, an acknowledged fault) waits for bit 0 low before it switches
// on. stopped, when given, is asked before the pulse and during the pause: once it says so there
// is no pulse or the pause ends early, so an operation that pulses again and again can be stopped
// at once.
void PulseOff(DriveLink& link, std::uint16_t bit, const std::function<bool()>& stopped = {});
inline constexpr int kOffPulseMs = 200;

// The commands of the Position tab's control-word list, by their index there.
enum Command {
    kReferenceCommand = 0,
    kStartCommand,
    kStopCommand,
    kOff1Command,
    kOff2Command,
    kOff3Command,
    kIntermediateStopCommand
};
// The bus part of picking a command of that list (-1: none): the referencing bit goes off, then
// the command's bits as above; "Referenzieren" clears the start bit, marks a traversing task in
// the last received status word and sets the referencing bit after a short pause;
// "Zwischenhalt" clears bit 5. stopped as for PulseOff. "START", "STOP" and "Zwischenhalt" only
// change the outgoing control word, at once; the others hold the bus through their pauses.
void ApplyCommand(DriveLink& link, int command, const std::function<bool()>& stopped = {});
// True for the commands that hold the bus (referencing and the off pulses): a window runs them
// off its own thread.
bool NeedsTheBus(int command);
// Percent of the reference speed in the process data's units, 16384 = 100 %, truncated.
std::int32_t ProcessDataSpeed(int percent);

} // namespace traversing_task
