#pragma once

#include "DpSlaveDevice.h"
#include "LineTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

namespace vline {

// The DP side of a slave on the line: the state machine a slave's bus controller runs around
// the device (waiting for parameters, waiting for configuration, data exchange), its diagnosis
// and its watchdog.
class SlaveStation {
public:
    enum class State : std::uint8_t { WaitParameters, WaitConfiguration, DataExchange };

    explicit SlaveStation(std::shared_ptr<DpSlaveDevice> device);

    State state() const { return state_; }
    DpSlaveDevice& device() { return *device_; }
    // Address of the master that parameterised the slave, diag::kNoMaster before that.
    std::uint8_t masterAddress() const { return masterAddress_; }

    // Set_Prm: checks the identification number, then lets the device judge the user
    // parameters. Leads to waiting for the configuration, or to a parameter fault.
    bool parameterise(std::uint8_t masterAddress, std::span<const std::uint8_t> parameters);
    // Chk_Cfg: the device judges the identifiers, and its accepted lengths must be the ones the
    // master read from them. Leads to data exchange, or back to waiting for parameters with a
    // configuration fault.
    bool configure(std::span<const std::uint8_t> configuration, IoLengths expected);
    // Data_Exch in data exchange; the spans have the configured lengths.
    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs);

    // The slave loses its master without being told (watchdog, master stopped or gone).
    void loseMaster();

    // Lets time pass for the device; afterwards the slave may have left data exchange because
    // the device restarted itself or the watchdog expired.
    void advance(std::chrono::microseconds elapsed);

    SlaveDiagnosis diagnosis() const;

private:
    void returnToWaitParameters();

    std::shared_ptr<DpSlaveDevice> device_;
    State state_ = State::WaitParameters;
    std::uint8_t masterAddress_ = diag::kNoMaster;
    bool parameterFault_ = false;
    bool configurationFault_ = false;
    bool watchdogOn_ = false;
    std::chrono::microseconds watchdogTime_{0};
    std::chrono::microseconds sinceLastTelegram_{0};
};

} // namespace vline
