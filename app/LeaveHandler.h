#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs an operation when the user leaves a control for another control of the program: with Tab,
// Enter (which the program turns into Tab), a click elsewhere or a shortcut. Focus moves the
// program makes itself (disabling or hiding the control, switching pages by code) are no leaving,
// nor are switching to another application or opening a menu or drop-down list.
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
