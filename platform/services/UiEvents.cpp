/*
 * Gives waiting code two helpers: one drains queued non-input events on the user-interface thread,
 * the other sleeps for a number of milliseconds and ignores counts below one.
 */
#include "UiEvents.h"

#include "UiDispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

void ProcessPendingEvents() {
    if (QCoreApplication::instance() && UiDispatcher::onUiThread()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
