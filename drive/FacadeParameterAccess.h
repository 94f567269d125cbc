#pragma once

#include "ParameterAccess.h"
#include "TTimerThread.h"

class CriticalSection;
class ProfibusHost;

// Parameter accesses through the main window's facade, its outgoing and last received telegram
// and the cyclic thread's bus lock.
class FacadeParameterAccess : public ParameterAccess {
public:
    FacadeParameterAccess(ProfibusHost& host, TTimerThread::Host& exchange);

    int read(int code, int index, bool quiet, std::int32_t& value) override;
    int write(int code, std::int32_t value) override;
    std::uint16_t receivedLowWord() override;
    void clearReceivedLowWord() override;
    void readInput() override;
    void pause(int milliseconds) override;
    void showStatus(const QString& text) override;

private:
    // Null while there is no cyclic thread to lock against.
    CriticalSection* busLock();

    ProfibusHost& host_;
    TTimerThread::Host& exchange_;
};
