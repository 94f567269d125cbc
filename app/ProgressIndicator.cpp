#include "ProgressIndicator.h"

#include "FormHelpers.h"

#include <QProgressBar>
#include <QStatusBar>

namespace {

// Often enough to look smooth, rarely enough to cost nothing.
constexpr int kRefreshMs = 100;

} // namespace

ProgressIndicator::ProgressIndicator(QStatusBar& bar) : QObject(&bar) {
    Progress_Bar = NamedControl<QProgressBar>(nullptr, "Progress_Bar");
    Progress_Bar->setTextVisible(false);
    Progress_Bar->setMaximumWidth(150);
    bar.addPermanentWidget(Progress_Bar);
    Progress_Bar->hide();
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &ProgressIndicator::update);
}

void ProgressIndicator::begin(int steps) {
    done_ = 0;
    Progress_Bar->setRange(0, steps);
    Progress_Bar->setValue(0);
    running_.start();
    refresh_.start();
}

void ProgressIndicator::end() {
    refresh_.stop();
    Progress_Bar->hide();
}

void ProgressIndicator::update() {
    Progress_Bar->setValue(done_);
    if (running_.elapsed() >= kShowAfterMs) {
        Progress_Bar->show();
    }
}
