/*
 * Keeps both trace queues behind one mutex, so pushes from transaction threads and takes on the
 * user-interface thread never touch a deque at the same time; each take removes and returns the
 * oldest telegram, or nothing when that queue is empty.
 */
#include "TraceQueues.h"

namespace {
std::optional<PPO2> TakeOldest(std::deque<PPO2>& queue) {
    if (queue.empty()) {
        return std::nullopt;
    }
    PPO2 oldest = queue.front();
    queue.pop_front();
    return oldest;
}
} // namespace

void TraceQueues::pushSent(const PPO2& telegram) {
    std::lock_guard lock(mutex_);
    sent_.push_back(telegram);
}

void TraceQueues::pushReceived(const PPO2& telegram) {
    std::lock_guard lock(mutex_);
    received_.push_back(telegram);
}

std::optional<PPO2> TraceQueues::takeSent() {
    std::lock_guard lock(mutex_);
    return TakeOldest(sent_);
}

std::optional<PPO2> TraceQueues::takeReceived() {
    std::lock_guard lock(mutex_);
    return TakeOldest(received_);
}

bool TraceQueues::empty() const {
    std::lock_guard lock(mutex_);
    return sent_.empty() && received_.empty();
}
