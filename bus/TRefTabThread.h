#pragma once

#include "WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <functional>

// The block-table transfer thread. By its mode it runs a transfer itself, so the window never
// waits for the bus, or has the user-interface thread run a status display and waits for that.
// The main window creates it once, suspended, and ends it at close.
class TRefTabThread : public WorkerThread {
public:
    static constexpr std::int32_t kReadTable = 0;
    static constexpr std::int32_t kWriteTable = 1;
    static constexpr std::int32_t kFinished = 9999;
    static constexpr std::int32_t kStopped = 999;

    // Runs on the user-interface thread with the status mode to show.
    using Dispatch = std::function<void(std::int32_t mode)>;
    // Runs on this thread with the transfer mode (kReadTable or kWriteTable).
    using Transfer = std::function<void(std::int32_t mode)>;

    // Created suspended, priority lowest, mode "stopped".
    TRefTabThread();
    ~TRefTabThread() override;

    // Both are set before the first resume.
    void setDispatch(Dispatch dispatch);
    void setTransfer(Transfer transfer);

    std::int32_t stopFlag() const { return stopFlag_.load(); }
    void setStopFlag(std::int32_t value) { stopFlag_.store(value); }
    std::int32_t mode() const { return mode_.load(); }
    // Every setting counts as a change, so setting the same mode shows its status again.
    void setMode(std::int32_t value);
    std::int32_t doneFlag() const { return doneFlag_.load(); }
    void setDoneFlag(std::int32_t value) { doneFlag_.store(value); }

protected:
    void run() override;

private:
    std::atomic<std::int32_t> stopFlag_ = 0;
    std::atomic<std::int32_t> mode_ = kStopped;
    std::atomic<std::int32_t> doneFlag_ = 0;
    std::atomic<std::uint64_t> modeChanges_ = 1;
    // Set before the first resume, read only by the thread afterwards.
    Dispatch dispatch_;
    Transfer transfer_;
};
