#include "TRefTabThread.h"

#include "UiDispatcher.h"
#include "UiEvents.h"

#include <optional>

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

void TRefTabThread::run() {
    // A status display repeats only when the mode changes; the transfers reset the mode when they
    // end, so each one runs once per request.
    std::optional<std::int32_t> shownMode;
    while (checkSuspend()) {
        SleepMilliseconds(1);
        const std::int32_t mode = mode_.load();
        const bool transfer = mode == kReadTable || mode == kWriteTable;
        if (!dispatch_ || (!transfer && shownMode == mode)) {
            continue;
        }
        if (!UiDispatcher::runAndWait([this, mode] { dispatch_(mode); })) {
            return;
        }
        shownMode = transfer ? std::nullopt : std::optional<std::int32_t>(mode);
    }
}
