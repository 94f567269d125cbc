#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs an operation whenever the focus leaves a control for another control of the program (the
// leave event of the program's edits). Switching to another application or opening a menu or
// drop-down list does not count as leaving.
class LeaveHandler : public QObject {
    Q_OBJECT

public:
    // The handler becomes a child of the control and lives as long as it.
    static void attach(QWidget& control, std::function<void()> operation);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LeaveHandler(QWidget& control, std::function<void()> operation);

    std::function<void()> operation_;
};
