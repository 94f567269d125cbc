#include "TRefTabThread.h"
#include "TestThreads.h"
#include "UiEvents.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

// Runs the hand-overs on this (the user-interface) thread until the condition holds, and a
// little longer, so a dispatch that should not come has its chance to.
void Serve(const std::function<bool()>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!until() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        SleepMilliseconds(1);
    }
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (std::chrono::steady_clock::now() < settle) {
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(RefTabThreadTest, ShowsEveryModeSettingOnceAndRunsEveryTransferOnce) {
    TRefTabThread thread;
    std::vector<std::int32_t> dispatched;
    thread.setDispatch([&](std::int32_t mode) {
        dispatched.push_back(mode);
        if (mode == TRefTabThread::kReadTable) {
            thread.setMode(TRefTabThread::kFinished);
        }
    });
    thread.setMode(TRefTabThread::kFinished);
    thread.resume();
    Serve([&] { return dispatched.size() >= 1; });
    thread.setMode(TRefTabThread::kFinished);
    Serve([&] { return dispatched.size() >= 2; });
    thread.setMode(TRefTabThread::kReadTable);
    Serve([&] { return dispatched.size() >= 4; });
    thread.setMode(TRefTabThread::kStopped);
    Serve([&] { return dispatched.size() >= 5; });
    EXPECT_EQ(dispatched, (std::vector<std::int32_t>{9999, 9999, 0, 9999, 999}));
}

// A program close that arrives while the transfer processes events runs inside the transfer and
// waits for the thread to end.
TEST(RefTabThreadTest, EndsWhileItsTransferIsStillRunning) {
    TRefTabThread thread;
    bool ended = false;
    thread.setDispatch([&](std::int32_t mode) {
        if (mode == TRefTabThread::kWriteTable) {
            const Watchdog watchdog("waiting for the block-table thread inside its transfer");
            thread.terminate();
            thread.waitFor();
            ended = thread.finished();
        }
    });
    thread.setMode(TRefTabThread::kWriteTable);
    thread.resume();
    Serve([&] { return ended; });
    EXPECT_TRUE(ended);
}
