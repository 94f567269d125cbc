/*
 * Resets each drive value to the same value its member initializer holds; each setter calls Notify
 * only when its value really changes.
 */
#include "TMyDocument.h"

void TMyDocument::SetDefaults() {
    SetPosP(0);
    SetPosI(0);
    SetSpeedP(0);
    SetSpeedI(0);
    SetPositionUnit(QStringLiteral("um"));
    SetTimeUnit(QStringLiteral("s"));
    SetUpperLimit(1024);
    SetLowerLimit(0);
    SetTargetPosition(512);
    SetSpeedSetPoint(QStringLiteral("50"));
    SetReferenceSpeed(0);
    SetCurrentLimit(0);
    SetScaleStart(0);
    SetScaleEnd(0);
}
