#pragma once

#include "InterfaceAdapter.h"
#include "PapiLibrary.h"

#include <array>
#include <cstdint>
#include <span>

// The bus for a Softing PROFIBUS interface through PAPI: requests with a service description
// block, confirmations polled from the card, process data in the card's image.
//
// The library is loaded when the interface is opened for the first time; without it every
// operation fails with kPapiLibraryMissing. A confirmation that does not come within
// kCardAnswerLimit ends the wait with kNoConfirmation.
class TProfiSofting : public InterfaceAdapter {
public:
    // functions: the PAPI table to use; null loads the PAPI library beside the program.
    explicit TProfiSofting(const PapiFunctions* functions = nullptr);
    ~TProfiSofting() override;
    TProfiSofting(const TProfiSofting&) = delete;
    TProfiSofting& operator=(const TProfiSofting&) = delete;

    int OpenInterface() override;
    int OpenSlave(int slaveAddress) override;
    int ReadIdentNumber(int slaveAddress) override;
    int CloseInterface() override;
    void ScanBus(ScanGrid& grid) override;

    int SendOutput(std::span<const std::uint8_t> block) override;
    int ReceiveInput(PPO2& answer) override;
    int LastResult() const override { return lastResult_; }

    // The result of a wait for a confirmation that ran out of time.
    static constexpr int kNoConfirmation = 21;
    // What loading the bus parameters answers when the card confirmed them.
    static constexpr int kBusParametersLoaded = 255;

private:
    struct Confirmation {
        PAPI_SERVICE_DESCRIPTION block{};
        // The card fills at most PAPI_MAX_DATA bytes; the rest of the 1024-byte area stays 0.
        std::array<std::uint8_t, 1024 - sizeof(PAPI_SERVICE_DESCRIPTION)> data{};
    };

    int sendRequest(int layer, int service, std::span<const std::uint8_t> data = {});
    int waitForConfirmation();
    int loadBusParameters();
    int loadSlaveParameters();
    void setMasterMode(int mode);
    void getIoOffsets();

    const PapiFunctions* api_;
    int lastResult_ = 0;
    // Only the adapter whose profi_init succeeded ends the card's use.
    bool holdsCard_ = false;
    Confirmation confirmation_;
    std::uint8_t inputLength_ = 0;
    std::uint8_t outputLength_ = 0;
    std::uint16_t inputOffset_ = 0;
    std::uint16_t outputOffset_ = 0;
};
