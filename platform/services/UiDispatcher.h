#pragma once

#include <functional>

// Hands work from worker threads to the user-interface thread (the thread of the
// QCoreApplication). Operations run there in the order they were handed over.
//
// Without a QCoreApplication (plain unit tests, command-line tools) there is no event loop to
// hand work to: post() and runAndWait() run the operation at once on the calling thread, and
// onUiThread() is true for the process's main thread only.
class UiDispatcher {
public:
    static bool onUiThread();

    // Queues the operation for the user-interface thread and returns at once.
    static void post(std::function<void()> operation);

    // Runs the operation at once on the user-interface thread; from a worker it is queued as by
    // post(), never waited for (the worker may hold a lock the operation needs).
    static void runOrPost(std::function<void()> operation);

    // Runs the operation on the user-interface thread and waits until it has run; on that
    // thread it runs inline. From a worker thread (WorkerThread) the hand-over is served while
    // the user-interface thread waits for that worker to end, and once the worker has been asked
    // to terminate it gives up: the result is false and the operation never runs. An operation
    // already running is waited for, so it must not itself wait for the worker to end. An
    // exception thrown by the operation is raised again in the calling thread.
    static bool runAndWait(std::function<void()> operation);

    // User-interface thread: true while an operation handed over by runAndWait runs, that is while
    // a worker waits for this thread. Whatever waits for that worker to end must not start now.
    static bool handOverRunning();
    // User-interface thread: runs the operation at once when no hand-over runs, otherwise once
    // the outermost running hand-over has returned (its worker no longer waits then). For an
    // action that waits for a worker, such as the program's close, when it comes from the events
    // a hand-over processes.
    static void afterHandOvers(std::function<void()> operation);

    // User-interface thread: runs every operation queued so far (the event loop does this on its
    // own; a user-interface thread that waits for a worker calls it so the worker's hand-overs
    // still run).
    static void runPending();
};
