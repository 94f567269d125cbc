#include "UiEvents.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>

void ProcessPendingEvents() {
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void SleepMilliseconds(int milliseconds) {
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}
