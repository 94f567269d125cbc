#pragma once

class ConnectionStrip;
class ParameterTab;
class PositionTab;

// The registry store "SaveValues" that carries the contents of the main window's edits and
// selections across a re-translation of the window.
class ControlValueStore {
public:
    ControlValueStore(ConnectionStrip& strip, PositionTab& position, ParameterTab& parameter);

    void SaveControlValues();
    void RestoreControlValues();

private:
    ConnectionStrip& strip_;
    PositionTab& position_;
    ParameterTab& parameter_;
};
