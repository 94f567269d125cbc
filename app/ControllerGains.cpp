#include "ControllerGains.h"

#include "BusSession.h"
#include "BusStepQueue.h"
#include "DialogService.h"
#include "DriveLink.h"
#include "DriveParameters.h"
#include "FormHelpers.h"
#include "LeaveHandler.h"
#include "PositionTab.h"
#include "TMyDocument.h"
#include "Texts.h"

#include <QLineEdit>
#include <QSlider>

ControllerGains::ControllerGains(BusSession& session, DriveLink& link, BusStepQueue& steps,
                                 TMyDocument& document, DialogService& dialogs, PositionTab& tab,
                                 QObject* parent)
    : QObject(parent), session_(session), link_(link), steps_(steps), document_(document),
      dialogs_(dialogs), tab_(tab) {}

void ControllerGains::connectControls() {
    for (Gain gain : {Gain::PositionP, Gain::PositionI, Gain::SpeedP, Gain::SpeedI}) {
        LeaveHandler::attach(*edit(gain), [this, gain] { editLeft(gain); });
        LeaveHandler::attach(*trackBar(gain), [this, gain] { trackBarLeft(gain); });
    }
}

int ControllerGains::ParameterCode(Gain gain) {
    switch (gain) {
    case Gain::PositionP:
        return drive_parameter::kPositionControllerP;
    case Gain::PositionI:
        return drive_parameter::kPositionControllerI;
    case Gain::SpeedP:
        return drive_parameter::kSpeedControllerP;
    case Gain::SpeedI:
        return drive_parameter::kSpeedControllerI;
    }
    return 0;
}

void ControllerGains::editLeft(Gain gain) {
    int value = 0;
    if (!ReadInteger(edit(gain)->text(), value)) {
        dialogs_.messageBox(Texts::text(QStringLiteral("IntNeeded")), QStringLiteral("Error"),
                            MessageIcon::Stop, MessageButtons::Ok);
        return;
    }
    store(gain, value);
    write(gain);
}

void ControllerGains::trackBarLeft(Gain gain) {
    store(gain, trackBar(gain)->value());
    write(gain);
}

void ControllerGains::store(Gain gain, std::int32_t value) {
    switch (gain) {
    case Gain::PositionP:
        document_.SetPosP(value);
        break;
    case Gain::PositionI:
        document_.SetPosI(value);
        break;
    case Gain::SpeedP:
        document_.SetSpeedP(value);
        break;
    case Gain::SpeedI:
        document_.SetSpeedI(value);
        break;
    }
}

// The edit shows the gain once the document has refreshed the window, also after a track bar.
void ControllerGains::write(Gain gain) {
    int value = 0;
    if (!ReadInteger(edit(gain)->text(), value)) {
        return;
    }
    const int code = ParameterCode(gain);
    steps_.run({.onBus = [this, code, value] { link_.write(code, value); }});
}

QLineEdit* ControllerGains::edit(Gain gain) const {
    switch (gain) {
    case Gain::PositionP:
        return tab_.P_pos_ED;
    case Gain::PositionI:
        return tab_.I_pos_ED;
    case Gain::SpeedP:
        return tab_.P_gesch_ED;
    case Gain::SpeedI:
        return tab_.I_gesch_ED;
    }
    return nullptr;
}

QSlider* ControllerGains::trackBar(Gain gain) const {
    switch (gain) {
    case Gain::PositionP:
        return tab_.P_pos_TB;
    case Gain::PositionI:
        return tab_.I_pos_TB;
    case Gain::SpeedP:
        return tab_.P_gesch_TB;
    case Gain::SpeedI:
        return tab_.I_gesch_TB;
    }
    return nullptr;
}
