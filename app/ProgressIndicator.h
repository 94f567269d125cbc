#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

class QProgressBar;
class QPushButton;
class QStatusBar;

// How far a long bus operation has come, in the main window's status bar. It shows only once the
// operation has lasted half a second; a worker reports its steps from any thread, the bar follows
// them on the user-interface thread.
class ProgressIndicator : public QObject {
public:
    static constexpr int kShowAfterMs = 500;

    explicit ProgressIndicator(QStatusBar& bar);

    // User-interface thread. steps 0: an operation whose length is not known beforehand. stop:
    // what the Stop beside the bar does; without it no Stop shows.
    void begin(int steps, std::function<void()> stop = {});
    void end();
    // Any thread: steps done so far.
    void report(int done) { done_ = done; }

    QProgressBar* Progress_Bar;
    QPushButton* ProgressStop_Btn;

private:
    void update();

    QTimer refresh_;
    QElapsedTimer running_;
    std::atomic<int> done_ = 0;
    std::function<void()> stop_;
};
