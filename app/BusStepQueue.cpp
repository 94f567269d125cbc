#include "BusStepQueue.h"

#include "OffUiThread.h"

void BusStepQueue::run(Step step) {
    if (closed_) {
        return;
    }
    waiting_.push_back(std::move(step));
    if (running_) {
        return;
    }
    running_ = true;
    try {
        while (!waiting_.empty() && !closed_) {
            const Step next = std::move(waiting_.front());
            waiting_.pop_front();
            stopRequested_ = false;
            if (next.before) {
                next.before();
            }
            RunOffUiThread(next.onBus);
            if (next.then && !closed_) {
                next.then();
            }
        }
    } catch (...) {
        // A step that failed takes the ones queued behind it along: they were asked for after it
        // and may rely on it.
        waiting_.clear();
        running_ = false;
        throw;
    }
    running_ = false;
}

void BusStepQueue::close() {
    closed_ = true;
    waiting_.clear();
}
