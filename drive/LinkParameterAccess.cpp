#include "LinkParameterAccess.h"

#include "BusOperations.h"
#include "DriveLink.h"
#include "ParameterTransaction.h"
#include "StatusSink.h"
#include "UiDispatcher.h"
#include "UiEvents.h"

LinkParameterAccess::LinkParameterAccess(StatusSink& status, DriveLink& link)
    : status_(status), link_(link) {}

void LinkParameterAccess::follow(BusOperation* operation) {
    operation_ = operation;
    done_ = 0;
}

bool LinkParameterAccess::stopped() {
    if (!operation_) {
        return false;
    }
    if (operation_->stopRequested()) {
        return true;
    }
    operation_->report(done_++);
    return false;
}

int LinkParameterAccess::read(int code, int index, bool quiet, std::int32_t& value) {
    if (stopped()) {
        return kTransactionCancelled;
    }
    const ParameterResult read = link_.read(code, index, quiet);
    if (read.answered()) {
        value = read.value;
    }
    return read.result;
}

int LinkParameterAccess::write(int code, std::int32_t value) {
    if (stopped()) {
        return kTransactionCancelled;
    }
    return link_.write(code, value);
}

std::uint16_t LinkParameterAccess::receivedLowWord() {
    return static_cast<std::uint16_t>(link_.received().PWE2);
}

void LinkParameterAccess::clearReceivedLowWord() {
    link_.setReceivedWord(&PPO2::PWE2, 0);
}

void LinkParameterAccess::readInput() {
    link_.readInput();
}

void LinkParameterAccess::pause(int milliseconds) {
    SleepMilliseconds(milliseconds);
}

void LinkParameterAccess::showStatus(const QString& text) {
    // The reads may run on a worker; the status bar lives on the user-interface thread.
    StatusSink* status = &status_;
    UiDispatcher::runOrPost([status, text] { status->setStatusText(text); });
}
