#pragma once

#include <mutex>

// A lock that the thread holding it may take again (the bus lock: a transaction that runs inside
// a caller's locked section takes it a second time). Every acquire needs its release.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void acquire();
    void release();
    // Takes the lock only if no other thread holds it.
    bool tryAcquire();

private:
    std::recursive_mutex mutex_;
};

// Holds a critical section for its lifetime. A null section means "no lock yet" (a facade built
// before the cyclic thread exists) and locks nothing.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section);
    explicit CriticalSectionLock(CriticalSection* section);
    ~CriticalSectionLock();
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};
