#pragma once

#include <QString>

class TraceQueues;

// What a parameter transaction needs of the cyclic exchange thread: it resumes the thread after a
// write, parks the status text of quiet reads in it, and feeds its trace queues.
class CyclicThreadLink {
public:
    virtual ~CyclicThreadLink() = default;
    virtual void resumeIfSuspended() = 0;
    virtual void setQuietStatusText(const QString& text) = 0;
    virtual TraceQueues& traceQueues() = 0;
};
