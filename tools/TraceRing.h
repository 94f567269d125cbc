#pragma once

#include "TraceRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The recorded telegrams in a ring of fixed capacity: when it is full, each new record pushes out
// the oldest one, and the ring counts how many went that way. Records are numbered in the order
// they came in; the numbers of the ones still kept run from first() to end() - 1. Memory grows
// with the records up to the capacity (and the reserve), never beyond.
//
// The slots of the last `reserve` records pushed out are overwritten only after that many more
// appends, so a view that learns of the drops in batches still reads its rows intact until then.
class TraceRing {
public:
    explicit TraceRing(std::size_t capacity, std::size_t reserve = 0);

    // Returns true when the oldest record had to go to make room.
    bool append(const TraceRecord& record);
    void clear();

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return static_cast<std::size_t>(end_ - first_); }
    std::uint64_t first() const { return first_; }
    std::uint64_t end() const { return end_; }
    std::uint64_t dropped() const { return dropped_; }

    // number must lie in [first() - reserve, end()) and have been appended.
    const TraceRecord& at(std::uint64_t number) const {
        return records_[static_cast<std::size_t>(number % slots_)];
    }
    // The oldest record, the one the next append pushes out when the ring is full.
    const TraceRecord& oldest() const { return at(first_); }
    bool full() const { return size() == capacity_; }

private:
    std::size_t capacity_;
    std::size_t slots_;
    std::vector<TraceRecord> records_;
    std::uint64_t first_ = 0;
    std::uint64_t end_ = 0;
    std::uint64_t dropped_ = 0;
};
