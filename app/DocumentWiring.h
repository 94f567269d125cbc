#pragma once

#include "TView.h"

class BusSession;
class ParameterTab;
class PositionTab;
class TMyDocument;

// The main window's view of the drive view document: on every change the set-points, limits,
// gains and units go into the Position and Parameter tabs, the set-points into the drive link
// (which carries them in every telegram) and the scale into the cyclic thread.
class DocumentWiring : public TView {
public:
    // Registers with the document, which shows it once.
    DocumentWiring(TMyDocument& document, PositionTab& position, ParameterTab& parameters,
                   BusSession& session);
    ~DocumentWiring() override;
    DocumentWiring(const DocumentWiring&) = delete;
    DocumentWiring& operator=(const DocumentWiring&) = delete;

    void DocumentChanged(TDocument& document) override;
    // Shows the document again, as a change of it would.
    void refresh();

private:
    TMyDocument& document_;
    PositionTab& position_;
    ParameterTab& parameters_;
    BusSession& session_;
};
