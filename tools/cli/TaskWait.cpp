/*
 * Polls the drive until the traversing task just started ends, in one of five ways. Each round
 * checks for an interruption, reads the actual position quietly, reports it, then judges the
 * status word that read brought back, and sleeps for the poll interval before the next round. The
 * ends are checked in a fixed order: interruption, lost answer, fault, reached, time-out.
 */
#include "TaskWait.h"

#include "DriveLink.h"
#include "DriveParameters.h"
#include "StatusWordBits.h"

#include <thread>

namespace task_wait {

Outcome Wait(DriveLink& link, const Watch& watch) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Outcome outcome;
    bool underWay = false;
    for (;;) {
        if (watch.interrupted && watch.interrupted()) {
            outcome.end = End::Interrupted;
            return outcome;
        }
        const ParameterResult read = link.read(drive_parameter::kActualPosition, 0, true);
        if (!read.answered()) {
            // A read that fails after the user asked to stop is reported as Interrupted rather
            // than NoAnswer.
            outcome.end =
                watch.interrupted && watch.interrupted() ? End::Interrupted : End::NoAnswer;
            outcome.result = read.result;
            return outcome;
        }
        outcome.position = read.value;
        if (watch.position) {
            watch.position(read.value);
        }
        const std::uint16_t status = link.statusWord();
        if (status & status_word::kFault) {
            outcome.end = End::Fault;
            return outcome;
        }
        const Clock::duration elapsed = Clock::now() - start;
        const bool reached = (status & status_word::kTargetReached) != 0;
        const bool active = (status & status_word::kTraversingJobActive) != 0;
        const bool enabled = (status & status_word::kOperationEnabled) != 0;
        // Once set, underWay stays set for the rest of the wait. Example: a drive in operation
        // that shows "target reached" and no active job for its first 500 ms counts as under way
        // from then on, so that same round ends with Reached.
        underWay = underWay || active || !reached || (enabled && elapsed >= kStartSettling);
        if (underWay && reached && !active) {
            outcome.end = End::Reached;
            return outcome;
        }
        // The time-out is tested after the reached test, so a task that ends in the last round
        // still counts as Reached.
        if (elapsed >= watch.timeout) {
            outcome.end = End::TimedOut;
            return outcome;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace task_wait
