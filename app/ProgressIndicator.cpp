#include "ProgressIndicator.h"

#include "FormHelpers.h"

#include <QProgressBar>
#include <QPushButton>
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
    ProgressStop_Btn = NamedControl<QPushButton>(nullptr, "ProgressStop_Btn");
    bar.addPermanentWidget(ProgressStop_Btn);
    ProgressStop_Btn->hide();
    connect(ProgressStop_Btn, &QPushButton::clicked, this, [this] {
        if (stop_) {
            stop_();
        }
    });
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &ProgressIndicator::update);
}

void ProgressIndicator::begin(int steps, std::function<void()> stop) {
    stop_ = std::move(stop);
    ProgressStop_Btn->setText(MainText("Stop"));
    done_ = 0;
    Progress_Bar->setRange(0, steps);
    Progress_Bar->setValue(0);
    running_.start();
    refresh_.start();
}

void ProgressIndicator::end() {
    refresh_.stop();
    Progress_Bar->hide();
    ProgressStop_Btn->hide();
    stop_ = nullptr;
}

void ProgressIndicator::update() {
    Progress_Bar->setValue(done_);
    if (running_.elapsed() >= kShowAfterMs) {
        Progress_Bar->show();
        ProgressStop_Btn->setVisible(static_cast<bool>(stop_));
    }
}
