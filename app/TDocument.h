#pragma once

#include "CriticalSection.h"

#include <vector>

class TView;

// An observable document: views register once and are called on every change. The lock serialises
// registering and notifying; it is re-entrant because a view's refresh may itself change a value
// and so notify again from inside the running notification.
class TDocument {
public:
    TDocument() = default;
    virtual ~TDocument() = default;
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // Registers the view unless it is registered already, then refreshes it once.
    void Attach(TView& view);
    // Unregisters a view that goes away before the document.
    void Detach(TView& view);
    // Calls every registered view in registration order.
    void Notify();

    int viewCount() const;

private:
    mutable CriticalSection lock_;
    std::vector<TView*> views_;
};
