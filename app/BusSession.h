#pragma once

#include "BusDriveLink.h"
#include "TProfibus.h"
#include "TRefTabThread.h"
#include "TTimerThread.h"

#include <cstdint>
#include <memory>
#include <optional>

class CriticalSection;

// What the main window and its tabs share about the drive: the drive link with the facade and the
// telegrams, the two worker threads and the access flag.
//
// The facade shares the cyclic thread it was built with, so the thread's bus lock outlives the
// facade. The thread's body reads through the facade, so it ends before the facade goes:
// endCyclicThread() does that.
class BusSession {
public:
    std::shared_ptr<TTimerThread> cyclicThread;
    // Locks with the cyclic thread of the moment. Goes before the thread member, as the facade
    // did: the facade may hold the last share of the thread.
    BusDriveLink link{[this] { return busLock(); }};
    std::unique_ptr<TRefTabThread> blockTableThread;
    // 0 = locked; 1 once the service password was entered.
    std::int32_t accessFlag = 0;
    // True while the operating mode "ext. Sollwerte" (parameter 700 = 2) is selected: with PPO2
    // the set-points then reach the drive through the process data only.
    bool externalSetPointMode = false;

    // The last error answer of the parameter channel, so that a handler can tell that the drive
    // refused its own write. Only the user-interface thread touches it.
    struct ParameterRefusal {
        int parameter;
        int errorNumber;
    };
    std::optional<ParameterRefusal> lastRefusal;

    // The cyclic thread's bus lock; null while no cyclic thread exists (nothing to lock against).
    CriticalSection* busLock() { return cyclicThread ? &cyclicThread->busLock() : nullptr; }

    // Ends the cyclic thread's body and lets go of the thread; a facade still holding it keeps
    // the object until the facade goes.
    void endCyclicThread() {
        if (cyclicThread) {
            cyclicThread->terminate();
            cyclicThread->waitFor();
            cyclicThread.reset();
        }
    }
};
