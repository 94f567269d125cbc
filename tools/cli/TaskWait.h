#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class DriveLink;

// Waits for the end of the traversing task just started. Each round reads the actual position
// quietly, as the program's monitoring does, which also brings the status word back and carries
// the control word to the drive.
namespace task_wait {

enum class End { Reached, Fault, TimedOut, Interrupted, NoAnswer };

struct Outcome {
    End end = End::TimedOut;
    // The last actual position the drive answered.
    std::optional<std::int32_t> position;
    // NoAnswer: the result of the read that failed.
    int result = 0;
};

struct Watch {
    std::chrono::milliseconds timeout{0};
    // True once the user asked to stop (Ctrl+C).
    std::function<bool()> interrupted;
    // Called with every actual position the drive answers.
    std::function<void(std::int32_t position)> position;
};

// A drive may still show "target reached" of the previous task in the first exchanges after the
// start. The task counts as under way once the status word shows it active or the target no
// longer reached; a drive in operation that shows neither within this time was already at the
// target. A drive not in operation never started the task: the wait runs into its time-out.
inline constexpr std::chrono::milliseconds kStartSettling{500};
inline constexpr std::chrono::milliseconds kPollInterval{10};

// A read that fails (the transaction has already repeated its request up to its limit) means the
// drive has left the data exchange or stopped answering.
Outcome Wait(DriveLink& link, const Watch& watch);

} // namespace task_wait
