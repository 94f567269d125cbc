#include "TDocument.h"

#include "TView.h"

#include <algorithm>

void TDocument::Attach(TView& view) {
    CriticalSectionLock lock(lock_);
    if (std::find(views_.begin(), views_.end(), &view) == views_.end()) {
        views_.push_back(&view);
    }
    view.DocumentChanged(*this);
}

void TDocument::Detach(TView& view) {
    CriticalSectionLock lock(lock_);
    views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
}

void TDocument::Notify() {
    CriticalSectionLock lock(lock_);
    // By index: a view's refresh may attach another view, which would invalidate iterators.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        views_[i]->DocumentChanged(*this);
    }
}

int TDocument::viewCount() const {
    CriticalSectionLock lock(lock_);
    return static_cast<int>(views_.size());
}
