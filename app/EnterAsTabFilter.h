#pragma once

#include <QObject>

// Turns the Enter key into the Tab key for every window, so that Enter moves the focus to the
// next control and thereby runs the leave handler of the edit it leaves.
class EnterAsTabFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
