#pragma once

// What the main window asks of the program's other windows, which the program holds.
class MainWindowCompanions {
public:
    virtual ~MainWindowCompanions() = default;
    // The first start without a stored baud rate asks for the settings; true when the user ended
    // the program there.
    virtual bool settingsGateEndsProgram() = 0;
    virtual void showTraceWindow(bool visible) = 0;
    virtual void closeTraceWindow() = 0;
    // Ends what other windows run on the drive, before the close's last exchange.
    virtual void endDriveRuns() = 0;
};
