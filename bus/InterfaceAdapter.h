#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "BusPrimitives.h"
#include "PPO2.h"
#include "ParameterTransaction.h"

class ScanGrid;

// How long an adapter waits for the card's report or confirmation, or for the master to come
// online, before it gives up with the card's "no result" error.
inline constexpr std::chrono::milliseconds kCardAnswerLimit{5000};

// What both interface adapters share: the connection settings the facade hands them, the links
// to the main window, and the parameter transactions run over the adapter's own bus primitives.
// TProfiifak and TProfiSofting add the card's part.
class InterfaceAdapter : public BusPrimitives {
public:
    ~InterfaceAdapter() override = default;

    // 0 = success, else the card's error number (kBaudRateNotAllowed for a bad baud-rate code).
    virtual int OpenInterface() = 0;
    // Parameterises and configures the slave and starts the cyclic data exchange.
    virtual int OpenSlave(int slaveAddress) = 0;
    // The slave's identification number, 0 when it does not answer.
    virtual int ReadIdentNumber(int slaveAddress) = 0;
    // The card's result (0 = closed).
    virtual int CloseInterface() = 0;
    // Writes the live list into column 0 of the grid from row 1 on.
    virtual void ScanBus(ScanGrid& grid) = 0;

    int WriteParameter(const PPO2& request, int code, PPO2& lastReceived);
    int ReadParameter(const PPO2& request, int code, bool quiet, PPO2& lastReceived);

    void setTelegramType(TelegramType type) { settings_.telegramType = type; }
    TelegramType telegramType() const { return settings_.telegramType; }
    void setSlaveAddress(int address) { slaveAddress_ = address; }
    int slaveAddress() const { return slaveAddress_; }
    void setBaudRateCode(int code) { baudRateCode_ = code; }
    int baudRateCode() const { return baudRateCode_; }
    void setSetPoints(const SetPoints& setPoints) { settings_.setPoints = setPoints; }
    const TransactionTiming& timing() const { return settings_.timing; }

    // Status bar, bus lock, cyclic thread, error handler, and dialogs.
    TransactionLinks& links() { return links_; }

    bool CardStoppedAnswering() const override { return cardStoppedAnswering_; }

protected:
    explicit InterfaceAdapter(InterfaceFamily family);

    // Sets the attempt timing for the baud-rate code; false for a code the card does not allow.
    bool applyBaudRateTiming();

    // A plain message and a stop box with caption "Error". From a worker thread they are handed
    // to the user-interface thread without waiting, since the caller may hold the bus lock.
    void showMessage(const QString& text) const;
    void showErrorBox(const QString& text) const;
    // The live-list row text of a station: the kind's text and the address.
    QString liveListEntry(const char* kindKey, int address) const;

    // SendOutput and ReceiveInput start with beginTransfer(); a wait for the card that runs out
    // calls cardWaitRanOut().
    void beginTransfer() { cardStoppedAnswering_ = false; }
    void cardWaitRanOut() { cardStoppedAnswering_ = true; }

private:
    TransactionLinks links_;
    TransactionSettings settings_;
    int baudRateCode_ = 0;
    int slaveAddress_ = 0;
    bool cardStoppedAnswering_ = false;
};
