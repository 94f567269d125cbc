#pragma once

#include "TTimerThread.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class PositionTab;
class ParameterTab;
class QLabel;
class QStatusBar;

// Puts the monitoring results of the cyclic thread into the main window's labels. The thread
// delivers a pass every few milliseconds; the labels change at most every kIntervalMs, always
// with the newest values, so the screen shows what a person can read and no more.
class CyclicValuesDisplay : public QObject {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 100;

    struct Snapshot {
        TTimerThread::xyz values;
        std::int32_t actualPosition = 0;
        QString statusBarText;
        QString positionUnit;
    };

    CyclicValuesDisplay(PositionTab& position, ParameterTab& parameter, QStatusBar& statusBar,
                        QObject* parent = nullptr);

    void present(Snapshot snapshot);
    // Shows what is pending at once.
    void flush();
    // Drops what is pending: the thread that delivered it has ended, and the window's own texts
    // (the status bar's "connection closed", say) must not be overwritten by its last pass.
    void discardPending();

    // Labels of the manual process-data window, once that window exists.
    void setProcessDataLabels(QLabel* hzsw, QLabel* statusWord);

private:
    void apply();

    PositionTab& position_;
    ParameterTab& parameter_;
    QStatusBar& statusBar_;
    // The manual process-data window's labels; it goes before the main window, whose cyclic
    // display may still be refreshed while the program closes.
    QPointer<QLabel> processDataHzsw_;
    QPointer<QLabel> processDataStatusWord_;
    Snapshot pending_;
    bool hasPending_ = false;
    QElapsedTimer sinceApplied_;
    QTimer deferred_;
};
