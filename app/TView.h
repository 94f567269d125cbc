#pragma once

class TDocument;

// A window that shows values of the drive view document. The document calls DocumentChanged on
// every change of one of its values; the view refreshes its controls from it.
class TView {
public:
    virtual ~TView() = default;
    virtual void DocumentChanged(TDocument& document) = 0;
};
