#pragma once

#include "PPO2.h"

#include <deque>
#include <mutex>
#include <optional>

// The two first-in first-out queues through which every transaction hands its telegrams to the
// telegram trace: the request once per transaction, the last answer once per transaction.
// Filled by whichever thread runs the transaction, emptied on the user-interface thread.
class TraceQueues {
public:
    void pushSent(const PPO2& telegram);
    void pushReceived(const PPO2& telegram);
    std::optional<PPO2> takeSent();
    std::optional<PPO2> takeReceived();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::deque<PPO2> sent_;
    std::deque<PPO2> received_;
};
