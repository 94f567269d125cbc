#include "BusDriveLink.h"

#include "ControlWord.h"
#include "DriveParameters.h"
#include "TProfibus.h"

void DriveLink::setControlWordBits(std::uint16_t bits, bool set) {
    const CriticalSectionLock lock = hold();
    const std::int16_t word = controlWord();
    setControlWord(set ? control_word::Set(word, bits) : control_word::Clear(word, bits));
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
    outgoing_.IND = static_cast<std::int16_t>(index);
    const int result = facade_->ReadParameter(outgoing_, code, quiet);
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
    outgoing_.IND = static_cast<std::int16_t>(index);
    outgoing_.setValue(value);
    return facade_->WriteParameter(outgoing_, code);
}

int BusDriveLink::exchangeProcessData() {
    const CriticalSectionLock lock = hold();
    if (!facade_) {
        return kNotConnected;
    }
    return facade_->WriteParameter(outgoing_, drive_parameter::kNoParameter);
}

void BusDriveLink::readInput() {
    const CriticalSectionLock lock = hold();
    if (facade_) {
        facade_->ReadInput(received_);
    }
}

PPO2 BusDriveLink::outgoing() {
    const CriticalSectionLock lock = hold();
    return outgoing_;
}

PPO2 BusDriveLink::received() {
    const CriticalSectionLock lock = hold();
    return received_;
}

void BusDriveLink::setOutgoingWord(std::int16_t PPO2::*word, std::int16_t value) {
    const CriticalSectionLock lock = hold();
    outgoing_.*word = value;
}

void BusDriveLink::setReceivedWord(std::int16_t PPO2::*word, std::int16_t value) {
    const CriticalSectionLock lock = hold();
    received_.*word = value;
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
