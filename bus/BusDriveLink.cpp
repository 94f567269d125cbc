#include "BusDriveLink.h"

#include "ControlWord.h"
#include "DriveParameters.h"
#include "TProfibus.h"

void DriveLink::changeControlWord(const std::function<std::int16_t(std::int16_t)>& change) {
    const CriticalSectionLock lock = hold();
    setControlWord(change(controlWord()));
}

void DriveLink::changeOutgoingProcessData(const std::function<void(PPO2&)>& change) {
    const CriticalSectionLock lock = hold();
    PPO2 telegram = outgoing();
    change(telegram);
    for (std::int16_t PPO2::*word :
         {&PPO2::PZD1, &PPO2::PZD2, &PPO2::PZD3, &PPO2::PZD4, &PPO2::PZD5, &PPO2::PZD6}) {
        setOutgoingWord(word, telegram.*word);
    }
}

void DriveLink::setControlWordBits(std::uint16_t bits, bool set) {
    changeControlWord([bits, set](std::int16_t word) {
        return set ? control_word::Set(word, bits) : control_word::Clear(word, bits);
    });
}

BusDriveLink::BusDriveLink(std::function<CriticalSection*()> busLock)
    : busLock_(std::move(busLock)) {}

BusDriveLink::~BusDriveLink() = default;

void BusDriveLink::replaceFacade(std::unique_ptr<TProfibus> facade) {
    {
        const CriticalSectionLock lock = hold();
        facade_.swap(facade);
    }
}

CriticalSectionLock BusDriveLink::hold() {
    return CriticalSectionLock(busLock_());
}

ParameterResult BusDriveLink::read(int code, int index, bool quiet) {
    const CriticalSectionLock lock = hold();
    if (!facade_) {
        return {kNotConnected, 0};
    }
    const int result = facade_->ReadParameter(takeRequest(index, nullptr), code, quiet);
    publishReceived();
    return {result, result == 0 ? received_.value() : 0};
}

int BusDriveLink::write(int code, std::int32_t value) {
    return writeElement(code, 0, value);
}

int BusDriveLink::writeElement(int code, int index, std::int32_t value) {
    const CriticalSectionLock lock = hold();
    if (!facade_) {
        return kNotConnected;
    }
    const int result = facade_->WriteParameter(takeRequest(index, &value), code);
    publishReceived();
    return result;
}

int BusDriveLink::exchangeProcessData() {
    const CriticalSectionLock lock = hold();
    if (!facade_) {
        return kNotConnected;
    }
    PPO2 request;
    {
        const std::lock_guard telegrams(telegramsMutex_);
        request = outgoing_;
    }
    const int result = facade_->WriteParameter(request, drive_parameter::kNoParameter);
    publishReceived();
    return result;
}

void BusDriveLink::readInput() {
    const CriticalSectionLock lock = hold();
    if (facade_) {
        facade_->ReadInput(received_);
        publishReceived();
    }
}

PPO2 BusDriveLink::takeRequest(int index, const std::int32_t* value) {
    const std::lock_guard telegrams(telegramsMutex_);
    outgoing_.IND = static_cast<std::int16_t>(index);
    if (value) {
        outgoing_.setValue(*value);
    }
    return outgoing_;
}

void BusDriveLink::publishReceived() {
    const std::lock_guard telegrams(telegramsMutex_);
    lastReceived_ = received_;
}

PPO2 BusDriveLink::outgoing() {
    const std::lock_guard telegrams(telegramsMutex_);
    return outgoing_;
}

PPO2 BusDriveLink::received() {
    const std::lock_guard telegrams(telegramsMutex_);
    return lastReceived_;
}

void BusDriveLink::setOutgoingWord(std::int16_t PPO2::*word, std::int16_t value) {
    const std::lock_guard telegrams(telegramsMutex_);
    outgoing_.*word = value;
}

void BusDriveLink::changeControlWord(const std::function<std::int16_t(std::int16_t)>& change) {
    const std::lock_guard telegrams(telegramsMutex_);
    outgoing_.PZD1 = change(outgoing_.PZD1);
}

void BusDriveLink::changeOutgoingProcessData(const std::function<void(PPO2&)>& change) {
    const std::lock_guard telegrams(telegramsMutex_);
    change(outgoing_);
}

void BusDriveLink::setReceivedWord(std::int16_t PPO2::*word, std::int16_t value) {
    const CriticalSectionLock lock = hold();
    received_.*word = value;
    publishReceived();
}

// The set-points are atomics of the facade, handed to the adapter by the next transaction; the
// facade is swapped only on the user-interface thread, which also sets them.
void BusDriveLink::setTargetPosition(std::int32_t value) {
    if (facade_) {
        facade_->setTargetPosition(value);
    }
}

void BusDriveLink::setSpeedSetPoint(std::int32_t value) {
    if (facade_) {
        facade_->setSpeedSetPoint(value);
    }
}

void BusDriveLink::setCurrentLimit(std::int32_t value) {
    if (facade_) {
        facade_->setCurrentLimit(value);
    }
}
