#include "BusOperationRunner.h"

#include "DriveConnection.h"
#include "OffUiThread.h"
#include "ProgressIndicator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <atomic>

class BusOperationRunner::Running : public BusOperation {
public:
    explicit Running(ProgressIndicator* progress) : progress_(progress) {}

    void report(int done) override {
        if (progress_) {
            progress_->report(done);
        }
    }
    bool stopRequested() const override { return stop_; }
    void stop() { stop_ = true; }

private:
    ProgressIndicator* progress_;
    std::atomic<bool> stop_ = false;
};

BusOperationRunner::BusOperationRunner(DriveConnection& connection, ProgressIndicator& progress,
                                       QWidget& window, std::vector<QWidget*> open)
    : connection_(connection), progress_(progress), window_(window), open_(std::move(open)) {
    open_.push_back(progress_.ProgressStop_Btn);
}

bool BusOperationRunner::run(int steps, const std::function<void(BusOperation&)>& operation) {
    if (!connection_.beginOperation()) {
        return false;
    }
    const bool shown = steps != kOwnProgress;
    Running running(shown ? &progress_ : nullptr);
    if (shown) {
        progress_.begin(steps, [&running] { running.stop(); });
    }
    QCoreApplication::instance()->installEventFilter(this);
    const auto end = [&] {
        QCoreApplication::instance()->removeEventFilter(this);
        if (shown) {
            progress_.end();
        }
        connection_.endOperation();
    };
    try {
        RunOffUiThread([&operation, &running] { operation(running); });
    } catch (...) {
        end();
        throw;
    }
    end();
    return true;
}

bool BusOperationRunner::eventFilter(QObject* watched, QEvent* event) {
    return blocked(watched, *event) || QObject::eventFilter(watched, event);
}

bool BusOperationRunner::blocked(QObject* receiver, const QEvent& event) const {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (!widget || widget->window() != &window_) {
        return false;
    }
    return std::none_of(open_.begin(), open_.end(), [widget](const QWidget* open) {
        return open == widget || open->isAncestorOf(widget);
    });
}
