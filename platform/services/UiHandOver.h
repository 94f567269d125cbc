#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

// One operation that a worker thread hands to the user-interface thread and waits for. It runs at
// most once; the worker may abandon it while it has not started, and then it never runs.
class UiHandOver {
public:
    enum class Outcome { Done, Abandoned };

    explicit UiHandOver(std::function<void()> operation);

    // User-interface thread: runs the operation unless it was abandoned or already taken.
    void execute();
    // Worker side: true when the operation will never run (it had not started).
    bool abandon();
    // Worker side: blocks until the operation has run or was abandoned.
    Outcome wait();
    // What the operation threw, to be raised again in the worker.
    std::exception_ptr error() const;

private:
    enum class State { Pending, Running, Done, Abandoned };

    mutable std::mutex mutex_;
    std::condition_variable settled_;
    State state_ = State::Pending;
    std::function<void()> operation_;
    std::exception_ptr error_;
};
