/*
 * Each setter is a one-line call into the private change template, which compares the new value
 * with the stored one and then assigns it and calls the base's Notify. Passing the current value
 * is therefore a no-op that refreshes no view. Text values are compared as exact strings, so "50"
 * and "050" differ.
 */
#pragma once

#include "TDocument.h"

#include <QString>
#include <cstdint>

// The drive values that several windows show at once: controller gains, units, software limits,
// set-points and the position scale. Every setter notifies the views, but only on a real change.
class TMyDocument : public TDocument {
public:
    // The values a new program run starts with.
    void SetDefaults();

    std::int32_t PosP() const { return posP_; }
    std::int32_t PosI() const { return posI_; }
    std::int32_t SpeedP() const { return speedP_; }
    std::int32_t SpeedI() const { return speedI_; }
    QString PositionUnit() const { return positionUnit_; }
    QString TimeUnit() const { return timeUnit_; }
    std::int32_t UpperLimit() const { return upperLimit_; }
    std::int32_t LowerLimit() const { return lowerLimit_; }
    std::int32_t TargetPosition() const { return targetPosition_; }
    // An integer percentage of the reference speed, kept as the user typed it.
    QString SpeedSetPoint() const { return speedSetPoint_; }
    std::int32_t ReferenceSpeed() const { return referenceSpeed_; }
    // mA
    std::int32_t CurrentLimit() const { return currentLimit_; }
    std::int32_t ScaleStart() const { return scaleStart_; }
    std::int32_t ScaleEnd() const { return scaleEnd_; }

    void SetPosP(std::int32_t value) { change(posP_, value); }
    void SetPosI(std::int32_t value) { change(posI_, value); }
    void SetSpeedP(std::int32_t value) { change(speedP_, value); }
    void SetSpeedI(std::int32_t value) { change(speedI_, value); }
    void SetPositionUnit(const QString& value) { change(positionUnit_, value); }
    void SetTimeUnit(const QString& value) { change(timeUnit_, value); }
    void SetUpperLimit(std::int32_t value) { change(upperLimit_, value); }
    void SetLowerLimit(std::int32_t value) { change(lowerLimit_, value); }
    void SetTargetPosition(std::int32_t value) { change(targetPosition_, value); }
    void SetSpeedSetPoint(const QString& value) { change(speedSetPoint_, value); }
    void SetReferenceSpeed(std::int32_t value) { change(referenceSpeed_, value); }
    void SetCurrentLimit(std::int32_t value) { change(currentLimit_, value); }
    void SetScaleStart(std::int32_t value) { change(scaleStart_, value); }
    void SetScaleEnd(std::int32_t value) { change(scaleEnd_, value); }

private:
    // Comparing first lets a view write back the value it just displayed, as the controller window
    // does when an edit is left, without setting off another notification; T needs == and copy
    // assignment.
    template <typename T> void change(T& stored, const T& value) {
        if (stored == value) {
            return;
        }
        stored = value;
        // Notify runs after the assignment, so a view reading the document in DocumentChanged
        // already sees the new value.
        Notify();
    }

    std::int32_t posP_ = 0;
    std::int32_t posI_ = 0;
    std::int32_t speedP_ = 0;
    std::int32_t speedI_ = 0;
    QString positionUnit_ = QStringLiteral("um");
    QString timeUnit_ = QStringLiteral("s");
    std::int32_t upperLimit_ = 1024;
    std::int32_t lowerLimit_ = 0;
    std::int32_t targetPosition_ = 512;
    QString speedSetPoint_ = QStringLiteral("50");
    std::int32_t referenceSpeed_ = 0;
    std::int32_t currentLimit_ = 0;
    std::int32_t scaleStart_ = 0;
    std::int32_t scaleEnd_ = 0;
};
