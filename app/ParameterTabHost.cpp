#include "ParameterTabHost.h"

#include "BusSession.h"
#include "ConnectionStrip.h"
#include "ControlStates.h"
#include "PositionTab.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"

ParameterTabHost::ParameterTabHost(TMyDocument& document, BusSession& session,
                                   ConnectionStrip& strip, PositionTab& position,
                                   ControlStates& states, BusOperations& operations)
    : document_(document), session_(session), strip_(strip), position_(position), states_(states),
      operations_(operations) {}

bool ParameterTabHost::runOperation(const std::function<void(BusOperation&)>& operation) {
    // The count of the tab's accesses is not known here: the bar shows that something runs.
    return operations_.run(0, operation);
}

SharedSetupValues ParameterTabHost::sharedSetupValues() const {
    SharedSetupValues values;
    values.targetPosition = document_.TargetPosition();
    values.lowerLimit = document_.LowerLimit();
    values.upperLimit = document_.UpperLimit();
    values.referenceSpeed = document_.ReferenceSpeed();
    values.positionP = document_.PosP();
    values.positionI = document_.PosI();
    values.speedP = document_.SpeedP();
    values.speedI = document_.SpeedI();
    values.speedSetPoint = document_.SpeedSetPoint();
    values.positionUnit = document_.PositionUnit();
    values.timeUnit = document_.TimeUnit();
    return values;
}

void ParameterTabHost::setSharedSetupValues(const SharedSetupValues& values) {
    document_.SetTargetPosition(values.targetPosition);
    document_.SetLowerLimit(values.lowerLimit);
    document_.SetUpperLimit(values.upperLimit);
    document_.SetReferenceSpeed(values.referenceSpeed);
    document_.SetPosP(values.positionP);
    document_.SetPosI(values.positionI);
    document_.SetSpeedP(values.speedP);
    document_.SetSpeedI(values.speedI);
    document_.SetSpeedSetPoint(values.speedSetPoint);
    document_.SetPositionUnit(values.positionUnit);
    document_.SetTimeUnit(values.timeUnit);
}

void ParameterTabHost::setExternalSetPointMode(bool on) {
    session_.externalSetPointMode = on;
    position_.showExternalSetPointFields(on);
}

int ParameterTabHost::masterTelegram() const {
    return strip_.RadioGroup1->itemIndex();
}

void ParameterTabHost::setupParametersRead(QWidget& page) {
    states_.showConnectedPage(page);
}
