#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

class UiHandOver;

// A worker thread of the program (the cyclic exchange and the block-table transfer). A subclass
// implements run(). The thread is created suspended and starts with the first resume().
//
// Suspending is cooperative: suspend() only asks, and the body parks in checkSuspend(), which it
// calls between passes, until it is resumed or asked to terminate. terminate() only asks as well;
// the body tests terminated() and returns.
//
// The destructor asks the thread to terminate and waits for it. A subclass whose run() uses the
// subclass's own members must call terminate() and waitFor() in its own destructor, because those
// members are gone by the time this base destructor runs.
class WorkerThread {
public:
    enum class Priority { Idle, Lowest, Lower, Normal };

    WorkerThread();
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread on its first call; later calls end a suspension.
    void resume();
    // Asks the body to park at its next checkSuspend().
    void suspend();
    // True from creation until the first resume(), and from suspend() until resume().
    bool isSuspended() const;

    // Asks the body to end; wakes it if it is parked and gives up a pending hand-over to the
    // user-interface thread (UiDispatcher::runAndWait).
    void terminate();
    bool terminated() const;

    // Waits until run() has returned; returns at once if the thread never started. On the
    // user-interface thread it keeps running the operations handed over to it meanwhile, so a
    // worker that is waiting for the user-interface thread can still finish.
    void waitFor();
    // True once run() has returned.
    bool finished() const;

    // Relative to the process's priority. Best effort: raising it again may need rights the
    // program does not have, and is then left as it is.
    void setPriority(Priority priority);
    Priority priority() const;

    // The worker whose body runs on the calling thread; null on any other thread.
    static const WorkerThread* current();

    // What escaped run(), if anything; the thread ended with it.
    std::exception_ptr fatalError() const;

protected:
    virtual void run() = 0;

    // Called by the body between passes: parks while suspended. Returns false once the thread
    // has been asked to terminate.
    bool checkSuspend();

private:
    friend class UiDispatcher;

    void threadMain();
    void applyPriority();

    // The hand-over protocol with UiDispatcher::runAndWait.
    bool beginHandOver(const std::shared_ptr<UiHandOver>& handOver) const;
    void handOverQueued() const;
    void endHandOver() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::thread thread_;
    bool started_ = false;
    bool suspended_ = true;
    bool terminated_ = false;
    bool finished_ = false;
    Priority priority_ = Priority::Normal;
    int threadId_ = 0;
    int baseNice_ = 0;
    std::exception_ptr fatalError_;
    mutable std::shared_ptr<UiHandOver> pendingHandOver_;
    mutable std::uint64_t handOversQueued_ = 0;
};
