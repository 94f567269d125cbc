#include "TRefTabThread.h"
#include "TestThreads.h"
#include "UiDispatcher.h"
#include "UiEvents.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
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
    std::atomic<int> transfers = 0;
    std::atomic<bool> transferOnUiThread = false;
    thread.setDispatch([&](std::int32_t mode) { dispatched.push_back(mode); });
    thread.setTransfer([&](std::int32_t mode) {
        EXPECT_EQ(mode, TRefTabThread::kReadTable);
        transferOnUiThread = transferOnUiThread || UiDispatcher::onUiThread();
        ++transfers;
        thread.setMode(TRefTabThread::kFinished);
    });
    thread.setMode(TRefTabThread::kFinished);
    thread.resume();
    Serve([&] { return dispatched.size() >= 1; });
    thread.setMode(TRefTabThread::kFinished);
    Serve([&] { return dispatched.size() >= 2; });
    thread.setMode(TRefTabThread::kReadTable);
    Serve([&] { return dispatched.size() >= 3; });
    thread.setMode(TRefTabThread::kStopped);
    Serve([&] { return dispatched.size() >= 4; });
    EXPECT_EQ(dispatched, (std::vector<std::int32_t>{9999, 9999, 9999, 999}));
    EXPECT_EQ(transfers, 1);
    EXPECT_FALSE(transferOnUiThread);
}

// The transfer runs on the thread itself: the user-interface thread that ends the thread while a
// transfer runs waits only until the transfer sees the request, and never runs a cell itself.
TEST(RefTabThreadTest, EndsWhileItsTransferIsStillRunning) {
    TRefTabThread thread;
    std::atomic<bool> transferring = false;
    thread.setTransfer([&](std::int32_t) {
        transferring = true;
        while (!thread.terminated()) {
            SleepMilliseconds(1);
        }
    });
    thread.setMode(TRefTabThread::kWriteTable);
    thread.resume();
    Serve([&] { return transferring.load(); });
    ASSERT_TRUE(transferring);
    const Watchdog watchdog("waiting for the block-table thread during its transfer");
    thread.terminate();
    thread.waitFor();
    EXPECT_TRUE(thread.finished());
}
