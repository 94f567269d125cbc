#pragma once

#include "BlockSource.h"
#include "DeviceStateMachine.h"
#include "DriveConfig.h"
#include "FaultMemory.h"
#include "ModelAxis.h"
#include "MotionScale.h"
#include "NonVolatileStore.h"
#include "ParameterChannel.h"
#include "ParameterValues.h"
#include "SpeedRamp.h"

#include "DpSlaveDevice.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace vdrive {

// A consistent picture of the drive for tests and tools.
struct DriveStatus {
    DeviceState state;
    std::uint16_t statusWord;
    std::uint16_t hzsw;
    double position;    // position units
    double speed;       // position units per time unit
    double current;     // mA
    double temperature; // °C
    std::uint16_t activeFaults;
    std::uint16_t warnings;
    bool inDataExchange;
};

// A PROFIdrive positioning drive as a DP slave on the virtual line: the parameter channel over
// the drive's parameter table, the device state machine of the control word, traversing tasks
// and block programs run by the set-point generator of the motor and controller model, jogging,
// speed control, stop ramps and referencing with ramps of its own, all in its 0.5 ms time base,
// temperature, faults and warnings from the model, and a non-volatile memory in a file.
//
// The line calls the DpSlaveDevice operations one at a time; the accessors below may be called
// from any other thread at the same time.
class VirtualDrive final : public vline::DpSlaveDevice, private ParameterServer {
public:
    explicit VirtualDrive(DriveConfig config = DriveConfig::fromEnvironment());
    ~VirtualDrive() override;

    std::uint16_t identNumber() const override;
    bool acceptParameters(std::span<const std::uint8_t> userParameters) override;
    bool acceptConfiguration(std::span<const std::uint8_t> configuration) override;
    std::size_t inputLength() const override;
    std::size_t outputLength() const override;
    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override;
    void masterCleared() override;
    void masterLost() override;
    void advance(std::chrono::microseconds elapsed) override;
    bool takeRestartRequest() override;

    // Raises one of the fault codes 1, 2, 4 ... 512 as if its cause had occurred; false for any
    // other value.
    bool injectFault(std::uint16_t code);
    DriveStatus status() const;
    // The value a read request for this parameter would answer; nullopt for an unknown parameter
    // or index.
    std::optional<std::int32_t> parameter(std::uint16_t number, std::uint16_t index = 0) const;
    const DriveConfig& config() const { return m_config; }

private:
    enum class Motion { Idle, Task, Jog, SpeedControl, Stopping };
    enum class SaveState { Idle, Ready, Saving, Done, Failed };
    struct ProcessData {
        std::int32_t target = 0;
        std::int16_t speed = 0;   // 16384 = 100 % of the reference speed
        std::int16_t current = 0; // mA
        int blockSelection = 0;
    };

    AccessResult readValue(const ParameterRef& ref) override;
    AccessResult writeValue(const ParameterRef& ref, std::int32_t value, bool persist) override;
    AccessResult read(std::uint16_t number, std::uint16_t index) const;
    AccessResult writeSpecial(const ParameterRef& ref, std::int32_t value);

    void loadStore();
    bool saveStore();
    void restart();
    void applyControlWord(std::uint16_t controlWord);
    void startTask();
    void startJog(bool positive);
    // The drive's own ramps take the set-point over from where it stands.
    void startRamp();
    void updateSpeedControl();
    void stop(StopReaction reaction);
    void stopWith(double deceleration);
    void raiseFault(std::uint16_t code);
    void acknowledgeFaults();
    void reference();
    void setActualPosition(double position);
    void sample(const MotionScale& scale, const SequencerLimits& limits);
    void checkFaults();
    double holdDeceleration(const MotionScale& scale) const;
    double currentLimit() const;
    bool moving() const;
    bool torqueOn() const;

    std::uint16_t statusWord() const;
    std::uint16_t hzsw() const;
    std::uint16_t warnings() const;
    std::int32_t actualPosition() const;
    std::int16_t speedWord() const;
    TraversingBlock targetTaskBlock() const;

    mutable std::mutex m_mutex;
    DriveConfig m_config;
    NonVolatileStore m_store;
    ParameterValues m_values;
    ParameterChannel m_channel;
    DeviceStateMachine m_machine;
    FaultMemory m_faults;
    SpeedRamp m_ramp;
    // The speed block that jogging or speed control ramps to.
    TraversingBlock m_rampBlock;
    ModelAxis m_axis;
    // The axis follows the model's set-point generator (a task), else the drive's own ramp.
    bool m_followBlocks = false;
    // A parameter was written or loaded since the model last took its inputs.
    bool m_modelInputsChanged = true;
    std::unique_ptr<BlockSource> m_taskBlocks;

    int m_telegram = 0; // 0 not configured, 1 PPO1, 2 PPO2
    bool m_inDataExchange = false;
    bool m_unlocked = false;
    bool m_restartPending = false;
    bool m_restartRequested = false;
    std::uint16_t m_controlWord = 0;
    ProcessData m_processData;

    Motion m_motion = Motion::Idle;
    bool m_intermediateStop = false;
    bool m_tableProgram = false;
    int m_activeBlock = 0;
    bool m_taskAcknowledge = false;
    bool m_targetKnown = true;
    double m_lastTarget = 0.0;
    double m_stopDeceleration = 1.0;
    double m_holdDeceleration = 1.0;
    std::int32_t m_speedSetPoint = 0;
    double m_followingError = 0.0;
    // Samples in a row with the current held at its limit above the protected level.
    std::int64_t m_limitSamples = 0;
    bool m_referenced = false;

    SaveState m_saveState = SaveState::Idle;
    std::int32_t m_loadDefaultsCommand = 0;
    std::int32_t m_saveCount = 0;
    std::chrono::microseconds m_pendingTime{0};
    double m_operatingSeconds = 0.0;
};

} // namespace vdrive
