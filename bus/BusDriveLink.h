#pragma once

#include "DriveLink.h"

#include <functional>
#include <memory>

class TProfibus;

// The drive link over the bus facade. The bus lock belongs to the cyclic thread, which comes and
// goes with the connection; the link asks for it at every access (null while there is no thread
// to lock against).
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
    // The record the facade's transactions copy their answers into.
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

private:
    std::function<CriticalSection*()> busLock_;
    PPO2 outgoing_;
    PPO2 received_;
    std::unique_ptr<TProfibus> facade_;
};
