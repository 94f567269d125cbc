#include "TRefTabThread.h"

#include "UiDispatcher.h"
#include "UiEvents.h"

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

void TRefTabThread::setTransfer(Transfer transfer) {
    transfer_ = std::move(transfer);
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
        if (transfer) {
            if (transfer_) {
                transfer_(mode);
                shownChange = 0;
            }
            continue;
        }
        if (!dispatch_ || shownChange == change) {
            continue;
        }
        if (!UiDispatcher::runAndWait([this, mode] { dispatch_(mode); })) {
            return;
        }
        shownChange = change;
    }
}
