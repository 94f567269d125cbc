/*
 * Runs an operation on a BackgroundTask while a nested QEventLoop keeps the UI thread answering.
 * The task's lambda captures any exception and queues the loop's quit. waitFor then joins the task
 * before error is read and thrown again.
 */
#include "OffUiThread.h"

#include "BackgroundTask.h"
#include "UiDispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>

void RunOffUiThread(const std::function<void()>& operation) {
    if (!QCoreApplication::instance() || !UiDispatcher::onUiThread()) {
        operation();
        return;
    }
    QEventLoop loop;
    std::exception_ptr error;
    BackgroundTask task([&] {
        try {
            operation();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so a quit that comes before the loop runs still ends it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    task.resume();
    loop.exec();
    task.waitFor();
    if (error) {
        std::rethrow_exception(error);
    }
}
