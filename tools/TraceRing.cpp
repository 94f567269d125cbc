#include "TraceRing.h"

#include <algorithm>

TraceRing::TraceRing(std::size_t capacity, std::size_t reserve)
    : capacity_(std::max<std::size_t>(capacity, 1)), slots_(capacity_ + reserve) {
    // Address space only: the pages become memory as the records fill them, and the ring never
    // copies itself while it grows.
    records_.reserve(slots_);
}

bool TraceRing::append(const TraceRecord& record) {
    const bool pushesOut = full();
    if (pushesOut) {
        ++first_;
        ++dropped_;
    }
    const auto slot = static_cast<std::size_t>(end_ % slots_);
    if (slot < records_.size()) {
        records_[slot] = record;
    } else {
        records_.push_back(record);
    }
    ++end_;
    return pushesOut;
}

void TraceRing::clear() {
    // The numbering goes on, so the slots stay where the next numbers expect them.
    first_ = end_;
    dropped_ = 0;
}
