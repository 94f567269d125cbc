#pragma once

#include "BusOperations.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

// The values of the drive view document that the Parameter tab reads and changes.
struct SharedSetupValues {
    std::int32_t targetPosition = 0;
    std::int32_t lowerLimit = 0;
    std::int32_t upperLimit = 0;
    std::int32_t referenceSpeed = 0;
    std::int32_t positionP = 0;
    std::int32_t positionI = 0;
    std::int32_t speedP = 0;
    std::int32_t speedI = 0;
    // Percent of the reference speed, as typed.
    QString speedSetPoint;
    QString positionUnit;
    QString timeUnit;
};

// What the Parameter tab needs from outside beyond the drive link: the document, the master
// telegram chosen, the external set-point mode, the last file of the open dialog and the window's
// controls after an upload.
class SetupParameterHost {
public:
    virtual ~SetupParameterHost() = default;

    virtual SharedSetupValues sharedSetupValues() const = 0;
    // Changes the document; views are notified only for values that really changed.
    virtual void setSharedSetupValues(const SharedSetupValues& values) = 0;
    // The master telegram chosen for the connection: 0 PPO1, 1 PPO2.
    virtual int masterTelegram() const = 0;
    // Operating mode 2: with PPO2 the set-points then reach the drive in the process data only.
    virtual void setExternalSetPointMode(bool on) = 0;
    // The last file chosen in the program's open dialog; empty when none.
    virtual QString lastOpenedFileName() const = 0;
    // After the "Lesen" button's upload: page (the Parameter tab) becomes the active page, every
    // control is enabled and the connection controls are locked as while a connection is open.
    virtual void setupParametersRead(QWidget& page) = 0;
    // Runs the tab's reads or writes of the whole setup off the user-interface thread, with the
    // main window's progress and Stop (BusOperations::run); false when they did not run. A tab
    // without a main window runs them at once.
    virtual bool runOperation(const std::function<void(BusOperation&)>& operation) {
        UnwatchedOperation unwatched;
        operation(unwatched);
        return true;
    }
};
