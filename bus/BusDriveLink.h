#pragma once

#include "DriveLink.h"

#include <functional>
#include <memory>
#include <mutex>

class TProfibus;

// The drive link over the bus facade. The bus lock belongs to the cyclic thread, which comes and
// goes with the connection; the link asks for it for every transaction (null while there is no
// thread to lock against).
//
// The outgoing telegram and the copy of the last received one sit under a short lock of their
// own, so that the user-interface thread sets a control word or reads the status word at once,
// never waiting for another thread's transaction to end.
class BusDriveLink : public DriveLink {
public:
    explicit BusDriveLink(std::function<CriticalSection*()> busLock);
    ~BusDriveLink() override;
    BusDriveLink(const BusDriveLink&) = delete;
    BusDriveLink& operator=(const BusDriveLink&) = delete;

    // The facade for opening, searching and closing the connection; null while there is none.
    TProfibus* facade() const { return facade_.get(); }
    // Puts another facade (or none) in place under the bus lock, so that no thread runs a
    // transaction through the old one meanwhile. The old one goes after the lock is released.
    void replaceFacade(std::unique_ptr<TProfibus> facade);
    // The record the facade's transactions copy their answers into, under the bus lock; the
    // link hands out a copy of it after each of its transactions.
    PPO2& receivedRecord() { return received_; }

    bool connected() const override { return facade_ != nullptr; }
    CriticalSectionLock hold() override;
    ParameterResult read(int code, int index, bool quiet) override;
    int write(int code, std::int32_t value) override;
    int writeElement(int code, int index, std::int32_t value) override;
    int exchangeProcessData() override;
    void readInput() override;
    PPO2 outgoing() override;
    PPO2 received() override;
    void setOutgoingWord(std::int16_t PPO2::*word, std::int16_t value) override;
    void setReceivedWord(std::int16_t PPO2::*word, std::int16_t value) override;
    void setTargetPosition(std::int32_t value) override;
    void setSpeedSetPoint(std::int32_t value) override;
    void setCurrentLimit(std::int32_t value) override;
    void changeControlWord(const std::function<std::int16_t(std::int16_t)>& change) override;
    void changeOutgoingProcessData(const std::function<void(PPO2&)>& change) override;

private:
    // The request a transaction sends: the outgoing telegram with IND (and the value) set,
    // copied under the telegrams' lock.
    PPO2 takeRequest(int index, const std::int32_t* value);
    // Hands the facade's record to the readers; called under the bus lock.
    void publishReceived();

    std::function<CriticalSection*()> busLock_;
    std::mutex telegramsMutex_;
    PPO2 outgoing_;
    PPO2 lastReceived_;
    PPO2 received_;
    std::unique_ptr<TProfibus> facade_;
};
