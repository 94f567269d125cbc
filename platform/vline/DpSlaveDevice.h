#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vline {

// The application side of a DP slave on the virtual line. The line runs the DP slave state
// machine around it (waiting for parameters, waiting for configuration, data exchange), keeps
// the diagnosis bits and the watchdog; the device decides what a real slave's firmware decides:
// whether it accepts the parameters and the configuration, and what it answers in each cycle.
//
// The line calls a device from one thread at a time (it holds its own lock around every call),
// so a device needs no lock of its own for these calls.
class DpSlaveDevice {
public:
    virtual ~DpSlaveDevice() = default;

    // Identification number checked against the one in the master's parameter telegram.
    virtual std::uint16_t identNumber() const = 0;

    // User parameter bytes of the parameter telegram (after the seven standard bytes).
    // false makes the line report a parameter fault in the diagnosis.
    virtual bool acceptParameters(std::span<const std::uint8_t> userParameters) = 0;

    // Configuration identifier bytes. false makes the line report a configuration fault.
    // After success inputLength() and outputLength() describe the accepted configuration.
    virtual bool acceptConfiguration(std::span<const std::uint8_t> configuration) = 0;

    // Byte counts of the cyclic data in the accepted configuration.
    virtual std::size_t inputLength() const = 0;  // slave to master
    virtual std::size_t outputLength() const = 0; // master to slave

    // One data-exchange cycle: the master's output bytes in, the slave's input bytes out.
    // outputs.size() == outputLength(), inputs.size() == inputLength().
    virtual void exchange(std::span<const std::uint8_t> outputs,
                          std::span<std::uint8_t> inputs) = 0;

    // The master switched to CLEAR: outputs are in their safe state (all zero) from now on.
    virtual void masterCleared() = 0;

    // The slave left data exchange without being told (watchdog expired, master stopped,
    // line reset): a drive treats this as loss of its master.
    virtual void masterLost() = 0;

    // Advances the device's own time base by the time that passed on the line.
    virtual void advance(std::chrono::microseconds elapsed) = 0;

    // True once after the device restarted itself (for example on a reset command through its
    // parameter channel): the line drops it out of data exchange until the master
    // parameterises and configures it again.
    virtual bool takeRestartRequest() = 0;
};

} // namespace vline
