#include "FacadeParameterAccess.h"

#include "CriticalSection.h"
#include "ProfibusHost.h"
#include "SetupCodes.h"
#include "StatusSink.h"
#include "TProfibus.h"
#include "UiEvents.h"

FacadeParameterAccess::FacadeParameterAccess(ProfibusHost& host, TTimerThread::Host& exchange)
    : host_(host), exchange_(exchange) {}

CriticalSection* FacadeParameterAccess::busLock() {
    return host_.cyclicThread() ? host_.busLock() : nullptr;
}

int FacadeParameterAccess::read(int code, int index, bool quiet, std::int32_t& value) {
    CriticalSectionLock lock(busLock());
    TProfibus* facade = exchange_.facade();
    if (!facade) {
        return kNotConnected;
    }
    PPO2& outgoing = exchange_.outgoingTelegram();
    outgoing.IND = static_cast<std::int16_t>(index);
    const int result = facade->ReadParameter(outgoing, code, quiet);
    if (result == 0) {
        value = host_.lastReceivedTelegram().value();
    }
    return result;
}

int FacadeParameterAccess::write(int code, std::int32_t value) {
    CriticalSectionLock lock(busLock());
    TProfibus* facade = exchange_.facade();
    if (!facade) {
        return kNotConnected;
    }
    PPO2& outgoing = exchange_.outgoingTelegram();
    outgoing.IND = 0;
    outgoing.setValue(value);
    return facade->WriteParameter(outgoing, code);
}

std::uint16_t FacadeParameterAccess::receivedLowWord() {
    CriticalSectionLock lock(busLock());
    return static_cast<std::uint16_t>(host_.lastReceivedTelegram().PWE2);
}

void FacadeParameterAccess::clearReceivedLowWord() {
    CriticalSectionLock lock(busLock());
    host_.lastReceivedTelegram().PWE2 = 0;
}

void FacadeParameterAccess::readInput() {
    CriticalSectionLock lock(busLock());
    if (TProfibus* facade = exchange_.facade()) {
        facade->ReadInput(host_.lastReceivedTelegram());
    }
}

void FacadeParameterAccess::pause(int milliseconds) {
    SleepMilliseconds(milliseconds);
}

void FacadeParameterAccess::showStatus(const QString& text) {
    if (StatusSink* statusBar = host_.statusBar()) {
        statusBar->setStatusText(text);
    }
}
