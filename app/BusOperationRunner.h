#pragma once

#include "BusOperations.h"

#include <QObject>

#include <vector>

class DriveConnection;
class ProgressIndicator;
class QWidget;

// Runs the long reads and writes of the pages and windows on a task of their own while the event
// loop runs: the connection counts as busy meanwhile (so closing waits for the steps to give way),
// the main window's status bar shows the progress with a Stop, and the main window takes no input
// but at the controls that stop the operation, so nothing starts a second transaction from there.
class BusOperationRunner : public QObject, public BusOperations {
public:
    // window: the main window; open: its controls that keep taking input (closing the
    // communication).
    BusOperationRunner(DriveConnection& connection, ProgressIndicator& progress, QWidget& window,
                       std::vector<QWidget*> open);

    bool run(int steps, const std::function<void(BusOperation&)>& operation) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Running;

    // True for the input the main window must not take while an operation runs.
    bool blocked(QObject* receiver, const QEvent& event) const;

    DriveConnection& connection_;
    ProgressIndicator& progress_;
    QWidget& window_;
    std::vector<QWidget*> open_;
};
