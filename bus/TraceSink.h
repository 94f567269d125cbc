#pragma once

#include "PPO2.h"

// Where the drained trace queues go: the telegram trace window. Until it records, the
// telegrams are dropped.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void TraceSent(const PPO2& telegram, int count) = 0;
    virtual void TraceReceived(const PPO2& telegram, int count) = 0;
};

class DroppingTraceSink : public TraceSink {
public:
    void TraceSent(const PPO2&, int) override {}
    void TraceReceived(const PPO2&, int) override {}
};
