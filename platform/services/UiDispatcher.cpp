#include "UiDispatcher.h"

#include "UiHandOver.h"
#include "WorkerThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <deque>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// The operations travel in a queue of our own; the Qt event only says "drain the queue". So the
// hand-over is ordered by our own lock, and one event serves a burst of operations.
struct PendingOperations {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool drainScheduled = false;
};

PendingOperations& Pending() {
    static PendingOperations pending;
    return pending;
}

// The hand-overs running on the user-interface thread (nested when one processes events that run
// another) and what waits for them to return; only that thread touches them.
struct RunningHandOvers {
    int depth = 0;
    std::vector<std::function<void()>> afterwards;
};

RunningHandOvers& Running() {
    static RunningHandOvers running;
    return running;
}

void ExecuteHandOver(UiHandOver& handOver) {
    RunningHandOvers& running = Running();
    ++running.depth;
    // Keeps what the operation threw for its worker; it does not throw here.
    handOver.execute();
    if (--running.depth > 0) {
        return;
    }
    std::vector<std::function<void()>> afterwards;
    afterwards.swap(running.afterwards);
    for (const std::function<void()>& operation : afterwards) {
        operation();
    }
}

void ScheduleDrain() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    PendingOperations& pending = Pending();
    {
        std::lock_guard lock(pending.mutex);
        if (pending.drainScheduled || pending.queue.empty()) {
            return;
        }
        pending.drainScheduled = true;
    }
    QMetaObject::invokeMethod(app, &UiDispatcher::runPending, Qt::QueuedConnection);
}

void Enqueue(std::function<void()> operation) {
    {
        std::lock_guard lock(Pending().mutex);
        Pending().queue.push_back(std::move(operation));
    }
    ScheduleDrain();
}

} // namespace

bool UiDispatcher::onUiThread() {
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        return QThread::currentThread() == app->thread();
    }
    return gettid() == getpid();
}

void UiDispatcher::post(std::function<void()> operation) {
    if (!QCoreApplication::instance()) {
        operation();
        return;
    }
    Enqueue(std::move(operation));
}

void UiDispatcher::runOrPost(std::function<void()> operation) {
    if (onUiThread()) {
        operation();
    } else {
        post(std::move(operation));
    }
}

bool UiDispatcher::runAndWait(std::function<void()> operation) {
    if (!QCoreApplication::instance() || onUiThread()) {
        operation();
        return true;
    }
    // The worker is found by the thread, not named by the caller: a hand-over the worker's wait
    // does not know of would never run while the user-interface thread waits for that worker.
    const WorkerThread* caller = WorkerThread::current();
    auto handOver = std::make_shared<UiHandOver>(std::move(operation));
    if (caller && !caller->beginHandOver(handOver)) {
        return false;
    }
    Enqueue([handOver] { ExecuteHandOver(*handOver); });
    if (caller) {
        caller->handOverQueued();
    }
    const UiHandOver::Outcome outcome = handOver->wait();
    if (caller) {
        caller->endHandOver();
    }
    if (std::exception_ptr error = handOver->error()) {
        std::rethrow_exception(error);
    }
    return outcome == UiHandOver::Outcome::Done;
}

bool UiDispatcher::handOverRunning() {
    return onUiThread() && Running().depth > 0;
}

void UiDispatcher::afterHandOvers(std::function<void()> operation) {
    if (handOverRunning()) {
        Running().afterwards.push_back(std::move(operation));
    } else {
        operation();
    }
}

void UiDispatcher::runPending() {
    PendingOperations& pending = Pending();
    for (;;) {
        std::function<void()> operation;
        {
            std::lock_guard lock(pending.mutex);
            if (pending.queue.empty()) {
                pending.drainScheduled = false;
                return;
            }
            operation = std::move(pending.queue.front());
            pending.queue.pop_front();
        }
        try {
            operation();
        } catch (...) {
            // The rest of the queue still needs a drain once the exception display is done.
            {
                std::lock_guard lock(pending.mutex);
                pending.drainScheduled = false;
            }
            ScheduleDrain();
            throw;
        }
    }
}
