#pragma once

#include "SetupParameterHost.h"

class BusOperations;
class BusSession;
class ConnectionStrip;
class ControlStates;
class PositionTab;
class TMyDocument;

// What the Parameter tab takes from the rest of the main window: the drive view document's
// values, the master telegram of the connection strip, the external set-point mode (which the
// Position tab shows) and the controls after an upload.
class ParameterTabHost : public SetupParameterHost {
public:
    ParameterTabHost(TMyDocument& document, BusSession& session, ConnectionStrip& strip,
                     PositionTab& position, ControlStates& states, BusOperations& operations);

    SharedSetupValues sharedSetupValues() const override;
    void setSharedSetupValues(const SharedSetupValues& values) override;
    int masterTelegram() const override;
    void setExternalSetPointMode(bool on) override;
    QString lastOpenedFileName() const override { return openDialogFileName; }
    void setupParametersRead(QWidget& page) override;
    bool runOperation(const std::function<void(BusOperation&)>& operation) override;

    // The last file chosen in the program's open dialog, shared by its file functions.
    QString openDialogFileName;

private:
    TMyDocument& document_;
    BusSession& session_;
    ConnectionStrip& strip_;
    PositionTab& position_;
    ControlStates& states_;
    BusOperations& operations_;
};
