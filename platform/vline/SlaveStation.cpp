/*
 * Runs the DP slave state machine around a DpSlaveDevice. parameterise moves the slave from
 * waiting for parameters to waiting for configuration, and configure moves it into data exchange.
 * A fault, a lost master, an expired watchdog or a restart of the device drops it back to waiting
 * for parameters. Every telegram resets the watchdog count, and advance adds the elapsed time to
 * it. diagnosis turns the state and the fault flags into the six standard diagnosis bytes.
 */
#include "SlaveStation.h"

#include "SlaveParameters.h"

#include <algorithm>
#include <utility>

namespace vline {

namespace {
// The watchdog counts in steps of 10 ms times both factors of the parameter telegram.
constexpr std::chrono::microseconds kWatchdogBase{10'000};
} // namespace

SlaveStation::SlaveStation(std::shared_ptr<DpSlaveDevice> device) : device_(std::move(device)) {}

bool SlaveStation::parameterise(std::uint8_t masterAddress,
                                std::span<const std::uint8_t> parameters) {
    // Any parameter telegram counts as a sign of life from the master, even one that is then
    // rejected.
    sinceLastTelegram_ = std::chrono::microseconds(0);
    // A new parameter telegram takes the slave out of data exchange without calling masterLost, so
    // it must be configured again.
    if (state_ == State::DataExchange || state_ == State::WaitConfiguration) {
        state_ = State::WaitParameters;
    }
    parameterFault_ = false;
    configurationFault_ = false;
    const bool wellFormed = parameters.size() >= SlaveParameters::kStandardParameterBytes;
    // The identification number is big-endian in bytes 4 and 5; e.g. 0x07 0x93 gives 0x0793.
    const std::uint16_t ident =
        wellFormed ? static_cast<std::uint16_t>(parameters[4] << 8 | parameters[5]) : 0;
    // The device is asked only after the size and ident checks pass, and it sees only the bytes
    // after the seven standard ones.
    if (!wellFormed || ident != device_->identNumber() ||
        !device_->acceptParameters(parameters.subspan(
            std::min(parameters.size(), SlaveParameters::kStandardParameterBytes)))) {
        parameterFault_ = true;
        masterAddress_ = diag::kNoMaster;
        return false;
    }
    const std::uint8_t stationStatus = parameters[0];
    // E.g. factors 10 and 5 give 50 steps of 10 ms, so a watchdog time of 500 ms.
    const unsigned factors = static_cast<unsigned>(parameters[1]) * parameters[2];
    // Factors of 0 leave no time to watch: the slave runs without a watchdog then.
    watchdogOn_ = (stationStatus & SlaveParameters::kWatchdogOn) != 0 && factors != 0;
    watchdogTime_ = kWatchdogBase * factors;
    masterAddress_ = masterAddress;
    state_ = State::WaitConfiguration;
    return true;
}

bool SlaveStation::configure(std::span<const std::uint8_t> configuration, IoLengths expected) {
    sinceLastTelegram_ = std::chrono::microseconds(0);
    // A configuration outside WaitConfiguration is refused without setting the configuration
    // fault.
    if (state_ != State::WaitConfiguration) {
        return false;
    }
    // The device's lengths must match those the master derived from its own slave parameters.
    const bool accepted = device_->acceptConfiguration(configuration) &&
                          device_->inputLength() == expected.inputs &&
                          device_->outputLength() == expected.outputs;
    if (!accepted) {
        configurationFault_ = true;
        // After a configuration fault the slave needs a fresh parameter telegram.
        returnToWaitParameters();
        return false;
    }
    configurationFault_ = false;
    state_ = State::DataExchange;
    return true;
}

void SlaveStation::exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) {
    sinceLastTelegram_ = std::chrono::microseconds(0);
    device_->exchange(outputs, inputs);
}

void SlaveStation::loseMaster() {
    // Only a slave that was in data exchange tells its device, so a repeated loss stays silent.
    const bool wasExchanging = state_ == State::DataExchange;
    returnToWaitParameters();
    if (wasExchanging) {
        device_->masterLost();
    }
}

void SlaveStation::advance(std::chrono::microseconds elapsed) {
    device_->advance(elapsed);
    // A restart clears both faults, skips masterLost and returns before the watchdog count grows
    // or is checked.
    if (device_->takeRestartRequest()) {
        parameterFault_ = false;
        configurationFault_ = false;
        returnToWaitParameters();
        return;
    }
    sinceLastTelegram_ += elapsed;
    // The comparison is strict: with a 500 ms watchdog, the slave is lost on the first advance
    // that takes the count past 500 ms.
    if (state_ == State::DataExchange && watchdogOn_ && sinceLastTelegram_ > watchdogTime_) {
        loseMaster();
    }
}

void SlaveStation::returnToWaitParameters() {
    state_ = State::WaitParameters;
    masterAddress_ = diag::kNoMaster;
}

SlaveDiagnosis SlaveStation::diagnosis() const {
    SlaveDiagnosis d{};
    if (state_ != State::DataExchange) {
        d[0] |= diag::kStationNotReady;
    }
    if (parameterFault_) {
        d[0] |= diag::kPrmFault;
    }
    if (configurationFault_) {
        d[0] |= diag::kCfgFault;
    }
    d[1] = diag::kAlwaysOne;
    // PrmReq is set while parameters are awaited; the watchdog bit is reported only once
    // parameters were accepted.
    if (state_ == State::WaitParameters) {
        d[1] |= diag::kPrmReq;
    } else if (watchdogOn_) {
        d[1] |= diag::kWatchdogOn;
    }
    // Byte 2, station status 3, stays zero; the master address reads 0xFF while no master holds
    // the slave.
    d[3] = masterAddress_;
    const std::uint16_t ident = device_->identNumber();
    d[4] = static_cast<std::uint8_t>(ident >> 8);
    d[5] = static_cast<std::uint8_t>(ident & 0xFF);
    return d;
}

} // namespace vline
