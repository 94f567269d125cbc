/*
 * Runs a subclass's run() on its own std::thread, which the first resume() creates. One mutex
 * guards every flag. One condition variable is notified on resume, on terminate, at the end of
 * run() and for each queued hand-over, and it wakes both checkSuspend() and waitFor(). threadMain
 * records the kernel thread id and nice level, applies the priority, runs the body and stores any
 * escaping exception before it sets finished_. The UiDispatcher friend registers the worker's
 * pending hand-over so that terminate() can abandon it.
 */
#include "WorkerThread.h"

#include "UiDispatcher.h"
#include "UiHandOver.h"

#include <algorithm>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Nice increments of the lower priorities over the process's own level.
constexpr int kLowerNice = 3;
constexpr int kLowestNice = 6;
constexpr int kMaximumNice = 19;

// Set by threadMain on the worker's own thread, so current() reads null on every other thread.
thread_local const WorkerThread* currentWorker = nullptr;

// Maps a priority to the nice increment added to the base level. Idle gets no increment because
// applyPriority gives it the SCHED_IDLE policy instead.
int NiceOffset(WorkerThread::Priority priority) {
    switch (priority) {
    case WorkerThread::Priority::Lowest:
        return kLowestNice;
    case WorkerThread::Priority::Lower:
        return kLowerNice;
    case WorkerThread::Priority::Idle:
    case WorkerThread::Priority::Normal:
        break;
    }
    return 0;
}

} // namespace

WorkerThread::WorkerThread() = default;

// terminate() comes before waitFor(). Otherwise a body parked in checkSuspend() would stay parked
// and waitFor() would never return.
WorkerThread::~WorkerThread() {
    terminate();
    waitFor();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerThread::resume() {
    std::lock_guard lock(mutex_);
    suspended_ = false;
    if (!started_) {
        started_ = true;
        thread_ = std::thread(&WorkerThread::threadMain, this);
    }
    changed_.notify_all();
}

void WorkerThread::suspend() {
    std::lock_guard lock(mutex_);
    suspended_ = true;
}

bool WorkerThread::isSuspended() const {
    std::lock_guard lock(mutex_);
    return suspended_;
}

void WorkerThread::terminate() {
    std::lock_guard lock(mutex_);
    terminated_ = true;
    if (pendingHandOver_) {
        pendingHandOver_->abandon();
    }
    changed_.notify_all();
}

bool WorkerThread::terminated() const {
    std::lock_guard lock(mutex_);
    return terminated_;
}

void WorkerThread::waitFor() {
    const bool uiThread = UiDispatcher::onUiThread();
    std::unique_lock lock(mutex_);
    if (!started_) {
        return;
    }
    while (!finished_) {
        // Taken before draining: a hand-over queued after the drain changes the count and wakes
        // the wait below.
        const std::uint64_t seen = handOversQueued_;
        if (uiThread) {
            lock.unlock();
            UiDispatcher::runPending();
            lock.lock();
        }
        // On a worker thread the wait ends only when finished_ is set. On the user-interface
        // thread a newly queued hand-over also ends it, so the loop drains the queue again.
        changed_.wait(lock, [&] { return finished_ || (uiThread && handOversQueued_ != seen); });
    }
}

bool WorkerThread::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void WorkerThread::setPriority(Priority priority) {
    std::lock_guard lock(mutex_);
    priority_ = priority;
    // Until threadMain has recorded threadId_, the priority is only stored; threadMain applies it
    // when the thread starts.
    if (threadId_ != 0 && !finished_) {
        applyPriority();
    }
}

WorkerThread::Priority WorkerThread::priority() const {
    std::lock_guard lock(mutex_);
    return priority_;
}

const WorkerThread* WorkerThread::current() {
    return currentWorker;
}

std::exception_ptr WorkerThread::fatalError() const {
    std::lock_guard lock(mutex_);
    return fatalError_;
}

bool WorkerThread::checkSuspend() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !suspended_ || terminated_; });
    return !terminated_;
}

void WorkerThread::threadMain() {
    {
        std::lock_guard lock(mutex_);
        threadId_ = gettid();
        // A new thread starts at the level of the thread that created it.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId_));
        // getpriority can legitimately return -1, so errno, cleared above, is what tells a failure
        // apart. On failure the base level is taken as 0.
        baseNice_ = errno == 0 ? nice : 0;
        applyPriority();
    }
    currentWorker = this;
    std::exception_ptr error;
    try {
        run();
    } catch (...) {
        error = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    fatalError_ = error;
    finished_ = true;
    changed_.notify_all();
}

// Called with mutex_ held, for a running thread. Failures leave the priority as it was.
void WorkerThread::applyPriority() {
    const sched_param param{};
    if (priority_ == Priority::Idle) {
        sched_setscheduler(threadId_, SCHED_IDLE, &param);
        return;
    }
    sched_setscheduler(threadId_, SCHED_OTHER, &param);
    // Clamped to 19, the weakest nice level. For example, a base of 15 with Lowest gives 15 + 6 =
    // 21, which becomes 19.
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId_),
                std::min(baseNice_ + NiceOffset(priority_), kMaximumNice));
}

bool WorkerThread::beginHandOver(const std::shared_ptr<UiHandOver>& handOver) const {
    std::lock_guard lock(mutex_);
    // After terminate() no new hand-over can start, so terminate() never misses one it should
    // abandon.
    if (terminated_) {
        return false;
    }
    pendingHandOver_ = handOver;
    return true;
}

void WorkerThread::handOverQueued() const {
    std::lock_guard lock(mutex_);
    ++handOversQueued_;
    changed_.notify_all();
}

void WorkerThread::endHandOver() const {
    std::lock_guard lock(mutex_);
    pendingHandOver_.reset();
}
