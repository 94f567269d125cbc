#include "TRefTabThread.h"

#include "UiDispatcher.h"
#include "UiEvents.h"

#include <memory>

TRefTabThread::TRefTabThread() {
    setPriority(Priority::Lowest);
}

TRefTabThread::~TRefTabThread() {
    terminate();
    waitFor();
}

void TRefTabThread::setDispatch(Dispatch dispatch) {
    dispatch_ = std::move(dispatch);
}

bool TRefTabThread::handOverTransfer(std::int32_t mode) {
    // Not runAndWait: that waits for an operation that has started even after a terminate
    // request, and a program close that arrives while the transfer processes events runs inside
    // the transfer and waits for this thread. Here the thread stops waiting once it is asked to
    // end; the transfer sees the request at its next cell and ends too.
    enum Phase : int { Pending, Running, Done, Abandoned };
    auto phase = std::make_shared<std::atomic<int>>(Pending);
    UiDispatcher::post([phase, dispatch = dispatch_, mode] {
        int expected = Pending;
        if (!phase->compare_exchange_strong(expected, Running)) {
            return;
        }
        dispatch(mode);
        phase->store(Done);
    });
    while (phase->load() != Done) {
        if (terminated()) {
            int expected = Pending;
            phase->compare_exchange_strong(expected, Abandoned);
            return false;
        }
        SleepMilliseconds(1);
    }
    return true;
}

void TRefTabThread::setMode(std::int32_t value) {
    mode_.store(value);
    modeChanges_.fetch_add(1);
}

void TRefTabThread::run() {
    // A status display runs once per mode setting (a tab entry sets "finished" again to show
    // it); a transfer runs once per request, as it sets the mode when it ends.
    // Change counts start at 1, so 0 stands for "nothing shown".
    std::uint64_t shownChange = 0;
    while (checkSuspend()) {
        SleepMilliseconds(1);
        const std::uint64_t change = modeChanges_.load();
        const std::int32_t mode = mode_.load();
        const bool transfer = mode == kReadTable || mode == kWriteTable;
        if (!dispatch_ || (!transfer && shownChange == change)) {
            continue;
        }
        if (transfer) {
            if (!handOverTransfer(mode)) {
                return;
            }
            shownChange = 0;
        } else {
            if (!UiDispatcher::runAndWait([this, mode] { dispatch_(mode); })) {
                return;
            }
            shownChange = change;
        }
    }
}
