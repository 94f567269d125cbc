#pragma once

#include <atomic>
#include <deque>
#include <functional>

// The exchanges with the drive that the Position tab and the controller gains ask for: each runs
// off the user-interface thread, so the window keeps answering while it waits for the bus, and
// they run one after another in the order they were asked for. A step asked for while another
// runs (the user leaves the next field during a write) waits its turn rather than starting inside
// the running one, so no typed value is lost and none overtakes another. After the program's
// close no step starts and no step's completion runs.
class BusStepQueue {
public:
    struct Step {
        // On the window's thread, right before onBus (not when the step is asked for).
        std::function<void()> before = {};
        // Off the window's thread: the exchange with the drive.
        std::function<void()> onBus = {};
        // On the window's thread once onBus has returned.
        std::function<void()> then = {};
    };

    // Returns after the step (and every step asked for meanwhile) has run, or at once when
    // another step is running: that one's caller runs it in its turn.
    void run(Step step);
    // True while a step runs.
    bool running() const { return running_; }

    // Asks a running step that watches stopRequested() to end early (the off pulses at a Stop).
    // The request lasts until the next step starts.
    void requestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_ || closed_; }

    // The program closes: waiting steps are dropped, a running one is asked to stop, and no step
    // starts from now on.
    void close();

private:
    std::deque<Step> waiting_;
    bool running_ = false;
    std::atomic<bool> closed_ = false;
    std::atomic<bool> stopRequested_ = false;
};
