#pragma once

#include <functional>

// What the steps of a long read or write see while they run off the user-interface thread.
class BusOperation {
public:
    virtual ~BusOperation() = default;

    // Any thread: the steps done so far, for the progress shown.
    virtual void report(int done) = 0;
    // Any thread: the user pressed Stop; the steps end before their next transaction.
    virtual bool stopRequested() const = 0;
};

// Runs the long reads and writes of the pages and windows (a set of parameters, one after the
// other) so that the windows keep answering while they wait for the bus.
class BusOperations {
public:
    // The window that runs the steps shows their progress and Stop itself.
    static constexpr int kOwnProgress = -1;

    virtual ~BusOperations() = default;

    // Runs the steps off the user-interface thread while the event loop runs, and returns once
    // they have ended. steps: the count for the progress bar and the Stop of the main window's
    // status bar (0 when it is not known), or kOwnProgress. Meanwhile the main window takes no
    // input but that Stop and closing the communication; a close of the communication or of the
    // program makes the steps' transactions end at once and follows once they have ended. False
    // when nothing ran: the connection is opening or closing, or another operation runs.
    virtual bool run(int steps, const std::function<void(BusOperation&)>& operation) = 0;
};

// The steps of an operation that nobody stops and whose progress nobody shows.
class UnwatchedOperation : public BusOperation {
public:
    void report(int) override {}
    bool stopRequested() const override { return false; }
};
