#pragma once

#include "InterfaceAdapter.h"
#include "IsMBdrvFunctions.h"

#include <array>
#include <cstdint>
#include <span>

// The bus for an ifak PROFIBUS interface: device 0, channel 0 of isMBdrv is the DP master. The
// adapter sends the master its commands as byte blocks and polls for the card's reports.
//
// Waits for a report end after kCardAnswerLimit with ISMB_NORESULT; a command the card refuses
// is not waited for, since no report follows it.
class TProfiifak : public InterfaceAdapter {
public:
    explicit TProfiifak(const IsMBdrvFunctions& driver = LinkedIsMBdrv());
    ~TProfiifak() override;
    TProfiifak(const TProfiifak&) = delete;
    TProfiifak& operator=(const TProfiifak&) = delete;

    int OpenInterface() override;
    int OpenSlave(int slaveAddress) override;
    int ReadIdentNumber(int slaveAddress) override;
    int CloseInterface() override;
    void ScanBus(ScanGrid& grid) override;

    int SendOutput(std::span<const std::uint8_t> block) override;
    int ReceiveInput(PPO2& answer) override;
    int LastResult() const override { return lastResult_; }

    static constexpr int kReportSize = 300;

private:
    int writeCommand(int code, int station, std::span<const std::uint8_t> data = {});
    // Sends the command and waits for its report: the command's result, or the wait's.
    int command(int code, int station, std::span<const std::uint8_t> data, int pollMs);
    int waitForReport(int pollMs);
    void setMasterMode(int mode);
    void restartMasterIfSlavesLost();
    bool inDataExchange(const std::array<std::uint8_t, 16>& transferList) const;

    const IsMBdrvFunctions& driver_;
    int lastResult_ = 0;
    // The second configuration identifier follows the telegram type at the time the interface
    // is opened.
    TelegramType configurationType_ = TelegramType::PPO2;
    // Only the adapter that opened the card resets it: a second facade that was refused must not
    // take the card away from the first.
    bool holdsCard_ = false;
    std::array<std::uint8_t, kReportSize> report_{};
};
