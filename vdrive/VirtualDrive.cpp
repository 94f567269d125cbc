/*
 * Simulates a PROFIdrive positioning drive behind a DP slave. exchange splits each output telegram
 * into the parameter channel words, the control word and the process data, then builds the input
 * telegram from the drive's state. advance turns elapsed time into 0.5 ms samples, and each sample
 * runs the motion sequencer on the model axis and then the fault checks. In each sample either the
 * axis's block generator or the SpeedRamp supplies the set-point, chosen by m_followBlocks.
 * Parameter reads and writes go through read and writeValue, which compute live values, run
 * commands and persist to the non-volatile store.
 */
#include "VirtualDrive.h"

#include "ModelInputs.h"
#include "ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vdrive {

namespace {

// Control word bits.
constexpr std::uint16_t StartEnable = 0x0010;  // 0: reject the task and stop
// This bit must be 1 for a task to run on, and it is one of the two release bits of speed control.
constexpr std::uint16_t NoHold = 0x0020;       // 0: intermediate stop
constexpr std::uint16_t ActivateTask = 0x0040; // every change starts a traversing task
// The acknowledge bit acts only while the device state is Fault.
constexpr std::uint16_t Acknowledge = 0x0080;  // rising edge acknowledges faults
// A jog starts when exactly one of the two jog bits is set; setting both or neither ends it.
constexpr std::uint16_t JogPositive = 0x0100;
constexpr std::uint16_t JogNegative = 0x0200;
constexpr std::uint16_t Reference = 0x0800; // rising edge sets the reference point

// Status word bits above the device state.
constexpr std::uint16_t Warning = 0x0080;
// This bit is set while the following error is within its limit.
constexpr std::uint16_t NoFollowingError = 0x0100;
constexpr std::uint16_t ControlRequested = 0x0200;
constexpr std::uint16_t TargetReached = 0x0400;
constexpr std::uint16_t ReferenceSet = 0x0800;
constexpr std::uint16_t TaskAcknowledged = 0x1000;
constexpr std::uint16_t TraversingActive = 0x2000;
constexpr std::uint16_t AboveCam = 0x4000;

// Low byte of HZSW.
constexpr std::uint16_t ProgramRunning = 0x0001;
constexpr std::uint16_t HoldActive = 0x0002;
constexpr std::uint16_t JogActive = 0x0004;

// Warning bits of parameter 953.
constexpr std::uint16_t WarnTemperature = 0x0001;
constexpr std::uint16_t WarnCurrentLimit = 0x0002;
constexpr std::uint16_t WarnFollowingError = 0x0004;
constexpr std::uint16_t WarnStoreNotWritten = 0x0008;

// These are values of the referencing command: 16 sets the reference point and 10 writes the
// memory.
constexpr std::int32_t kReferenceCommandStart = 16;
constexpr std::int32_t kReferenceCommandStore = 10;
constexpr std::int32_t kSaveStart = 1;
// These are values of parameter 971 (save) and of the load-defaults parameter; values 2 and 4 need
// the access code.
constexpr std::int32_t kFactorySetting = 90;
constexpr std::int32_t kDefaultsSetup = 1;
constexpr std::int32_t kDefaultsMotor = 2;
constexpr std::int32_t kEraseStore = 4;
// An over-temperature fault can be acknowledged only once the motor is this many degrees below its
// maximum.
constexpr double kTemperatureHysteresis = 5.0;
// The DC link's limits as fractions of the supply voltage: braking energy fed back charges the
// capacitor, a supply that cannot hold the load lets it sag.
constexpr double kOverVoltage = 1.5;
// For example, a supply of 24 trips over-voltage above 36 and under-voltage below 18.
constexpr double kUnderVoltage = 0.75;

// Extra entries of the non-volatile memory beside the parameters.
constexpr const char* kStoredPosition = "position";
// These entries are stored in the same map as the parameters; loadStore takes them out before
// handing the rest to restore.
constexpr const char* kStoredReferenced = "referenced";
constexpr const char* kStoredSaves = "saves";

// Gives the model the table's blocks zero-based, so index 0 is block 1 and an index out of range
// gives none. It holds a reference to m_values, so later block edits are seen.
class TableBlocks final : public BlockSource {
public:
    explicit TableBlocks(const ParameterValues& values) : m_values(values) {}
    std::optional<TraversingBlock> block(int index) const override {
        if (index < 0 || index >= kBlockCount) {
            return std::nullopt;
        }
        return m_values.block(index + 1);
    }

private:
    const ParameterValues& m_values;
};

// Reads big-endian word i. A word past the span reads 0, so the 12 bytes of telegram 1 give 0 for
// words 6..9.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t i) {
    const std::size_t at = 2 * i;
    return at + 1 < bytes.size() ? static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]) : 0;
}

// Words that would fall past the span are dropped.
void putWord(std::span<std::uint8_t> bytes, std::size_t i, std::uint16_t value) {
    const std::size_t at = 2 * i;
    if (at + 1 < bytes.size()) {
        bytes[at] = static_cast<std::uint8_t>(value >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
    }
}

// Rounds to nearest and clamps to int32: 3e9 gives 2147483647. NaN fails the first comparison and
// gives the minimum.
std::int32_t saturate(double v) {
    if (!(v > std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (v >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(std::lround(v));
}

} // namespace

// An empty store path falls back to a path derived from the drive's address. loadStore then fills
// every parameter before the drive is used.
VirtualDrive::VirtualDrive(DriveConfig config)
    : m_config(std::move(config)),
      m_store(m_config.storePath.empty() ? DriveConfig::defaultStorePath(m_config.address)
                                         : m_config.storePath),
      m_channel(*this, m_config.answerDelay), m_faults(kFaultMemorySize) {
    loadStore();
}

VirtualDrive::~VirtualDrive() = default;

std::uint16_t VirtualDrive::identNumber() const {
    return m_config.identNumber;
}

bool VirtualDrive::acceptParameters(std::span<const std::uint8_t>) {
    // The drive has no user parameters of its own and takes whatever the master sends.
    return true;
}

// Only a two-byte configuration of F3 followed by F5 (telegram 2) or F1 (telegram 1) is taken.
// Setting a telegram starts a new exchange on the parameter channel.
bool VirtualDrive::acceptConfiguration(std::span<const std::uint8_t> configuration) {
    std::lock_guard lock(m_mutex);
    // Both telegrams are accepted whatever parameter 922 says: the master has to be able to read
    // 922 in either telegram to find out which one the drive prefers.
    int telegram = 0;
    if (configuration.size() == 2 && configuration[0] == 0xF3) {
        telegram = configuration[1] == 0xF5 ? 2 : (configuration[1] == 0xF1 ? 1 : 0);
    }
    if (telegram == 0) {
        return false;
    }
    m_telegram = telegram;
    m_channel.newDataExchange();
    return true;
}

std::size_t VirtualDrive::inputLength() const {
    std::lock_guard lock(m_mutex);
    // Telegram 2 has ten words each way (20 bytes) and telegram 1 has six (12 bytes); with no
    // configuration the length is 0.
    return m_telegram == 2 ? 20 : (m_telegram == 1 ? 12 : 0);
}

std::size_t VirtualDrive::outputLength() const {
    return inputLength();
}

void VirtualDrive::exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) {
    std::lock_guard lock(m_mutex);
    // Clearing first leaves unused bytes zero, and an unconfigured drive answers all zeros.
    std::fill(inputs.begin(), inputs.end(), std::uint8_t{0});
    if (m_telegram == 0) {
        return;
    }
    m_inDataExchange = true;
    // A save requested by writing 971 = 1 runs here, in the next exchange. The write's answer
    // reads 1, and later reads give 0 on success or keep 1 with the store warning on failure.
    if (m_saveState == SaveState::Saving) {
        m_saveState = saveStore() ? SaveState::Done : SaveState::Failed;
    }

    // The parameter channel is served before the control word, so a parameter written in this
    // telegram already counts for it.
    const PkwWords answer =
        m_channel.cycle({word(outputs, 0), word(outputs, 1), word(outputs, 2), word(outputs, 3)});

    const std::uint16_t controlWord = word(outputs, 4);
    if (m_telegram == 2) {
        // The 32-bit target is taken from word 5 (high half) and word 6 (low half). Speed and
        // current are signed 16-bit words, and the block number is the high byte of the last word.
        m_processData.target =
            static_cast<std::int32_t>((std::uint32_t{word(outputs, 5)} << 16) | word(outputs, 6));
        m_processData.speed = static_cast<std::int16_t>(word(outputs, 7));
        m_processData.current = static_cast<std::int16_t>(word(outputs, 8));
        m_processData.blockSelection = word(outputs, 9) >> 8;
    } else {
        m_processData.blockSelection = word(outputs, 5) >> 8;
    }
    // The control word is applied after the process data so that a task started now sees this
    // telegram's target and block selection.
    applyControlWord(controlWord);

    putWord(inputs, 0, answer.pke);
    putWord(inputs, 1, answer.ind);
    putWord(inputs, 2, answer.pwe1);
    putWord(inputs, 3, answer.pwe2);
    putWord(inputs, 4, statusWord());
    if (m_telegram == 2) {
        // The position is sent as two's complement, high word first.
        const auto position = static_cast<std::uint32_t>(actualPosition());
        putWord(inputs, 5, static_cast<std::uint16_t>(position >> 16));
        putWord(inputs, 6, static_cast<std::uint16_t>(position & 0xFFFF));
        putWord(inputs, 7, static_cast<std::uint16_t>(speedWord()));
        putWord(inputs, 8,
                static_cast<std::uint16_t>(
                    std::clamp(std::lround(m_axis.currentMilliAmps()), -32768L, 32767L)));
        putWord(inputs, 9, hzsw());
    } else {
        putWord(inputs, 5, hzsw());
    }
    // The reset code arms m_restartPending during the channel cycle. Only after this answer is
    // built does it become a request, so the master gets the acknowledgement before
    // takeRestartRequest restarts the drive.
    if (m_restartPending) {
        m_restartPending = false;
        m_restartRequested = true;
    }
}

// Behaves as if the master had sent all-zero process data and an all-zero control word.
void VirtualDrive::masterCleared() {
    std::lock_guard lock(m_mutex);
    m_processData = {};
    applyControlWord(0);
}

// Losing the master while switched on or enabled is a fault; in other states the drive only leaves
// data exchange.
void VirtualDrive::masterLost() {
    std::lock_guard lock(m_mutex);
    m_inDataExchange = false;
    const DeviceState state = m_machine.state();
    if (state == DeviceState::SwitchedOn || state == DeviceState::OperationEnabled) {
        raiseFault(fault::MasterLost);
    }
}

// Time collects in m_pendingTime and whole 500 µs samples run, with the rest carried over. For
// example, 1200 µs runs 2 samples and keeps 200 µs. The channel always gets the full elapsed time.
void VirtualDrive::advance(std::chrono::microseconds elapsed) {
    std::lock_guard lock(m_mutex);
    if (elapsed.count() <= 0) {
        return;
    }
    m_channel.advance(elapsed);
    m_pendingTime += elapsed;
    constexpr std::chrono::microseconds kSample{500};
    const auto samples = m_pendingTime / kSample;
    m_pendingTime -= samples * kSample;
    if (samples == 0) {
        return;
    }
    // Scaling and limits are computed once per call from the current parameters and used by every
    // sample in it.
    const MotionScale scale = MotionScale::from(m_values);
    const SequencerLimits limits{
        scale.samplesPerTimeUnit, scale.maximumSpeed,
        scale.acceleration(m_values.get(pnu::Limits, element::MaxAcceleration)),
        scale.smallestAcceleration()};
    // The model is configured again only after a parameter write or store load has flagged a
    // change.
    if (m_modelInputsChanged) {
        m_axis.configure(m_values);
        m_modelInputsChanged = false;
    }
    m_axis.setIncrementsPerUnit(scale.incrementsPerUnit);
    for (std::int64_t i = 0; i < samples; ++i) {
        sample(scale, limits);
    }
}

// Runs a restart armed by the reset code, in the caller's thread and under the lock.
bool VirtualDrive::takeRestartRequest() {
    std::lock_guard lock(m_mutex);
    if (!m_restartRequested) {
        return false;
    }
    m_restartRequested = false;
    restart();
    return true;
}

// The code is checked before the lock is taken; an unknown code changes nothing and returns false.
bool VirtualDrive::injectFault(std::uint16_t code) {
    if (!fault::isFaultCode(code)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    raiseFault(code);
    return true;
}

DriveStatus VirtualDrive::status() const {
    std::lock_guard lock(m_mutex);
    const MotionScale scale = MotionScale::from(m_values);
    // Axis velocity is per sample; times samples per time unit it becomes per time unit.
    return DriveStatus{m_machine.state(),
                       statusWord(),
                       hzsw(),
                       m_axis.position(),
                       m_axis.velocity() * scale.samplesPerTimeUnit,
                       m_axis.currentMilliAmps(),
                       m_axis.temperature(),
                       m_faults.active(),
                       warnings(),
                       m_inDataExchange};
}

// Gives none for an unknown parameter or index, or when read reports an error.
std::optional<std::int32_t> VirtualDrive::parameter(std::uint16_t number,
                                                    std::uint16_t index) const {
    std::lock_guard lock(m_mutex);
    const ParameterInfo* info = findParameter(number);
    if (info == nullptr || info->value(index) == nullptr) {
        return std::nullopt;
    }
    const AccessResult r = read(number, index);
    return r.error ? std::nullopt : std::optional<std::int32_t>(r.value);
}

// ---- parameters ------------------------------------------------------------------------------

AccessResult VirtualDrive::readValue(const ParameterRef& ref) {
    return read(ref.parameter->number, ref.value->index);
}

// Positions, measured values, counters and status come from the live model and drive state; every
// other parameter comes from m_values.
AccessResult VirtualDrive::read(std::uint16_t number, std::uint16_t index) const {
    switch (number) {
    case pnu::ActualPosition:
        return AccessResult::ok(actualPosition());
    case pnu::MeasuredValues:
        switch (index) {
        case element::MotorTemperature:
            // The stage temperature rises 80 % as far above ambient as the motor does: with
            // ambient 25 and motor 75 it reads 25 + 0.8 * 50 = 65.
            return AccessResult::ok(saturate(std::floor(m_axis.temperature())));
        case element::StageTemperature:
            return AccessResult::ok(saturate(std::floor(
                ModelAxis::kAmbient + 0.8 * (m_axis.temperature() - ModelAxis::kAmbient))));
        case element::DcLinkVoltage:
            // The DC-link voltage is given in tenths.
            return AccessResult::ok(saturate(m_axis.dcLinkVoltage() * 10));
        case element::MotorCurrent:
            return AccessResult::ok(std::clamp(saturate(m_axis.currentMilliAmps()), -32768, 32767));
        default:
            // Any other index gives the operating hours as whole hours, capped at 65535.
            return AccessResult::ok(
                static_cast<std::int32_t>(std::min(65535.0, m_operatingSeconds / 3600.0)));
        }
    case pnu::OperatingHours:
        return AccessResult::ok(saturate(std::floor(m_operatingSeconds)));
    case pnu::ActiveAddress:
        return AccessResult::ok(m_config.address);
    case pnu::SaveCount:
        return AccessResult::ok(m_saveCount);
    case pnu::ActiveTelegram:
        return AccessResult::ok(m_telegram);
    case pnu::ActiveTarget:
        // During a task in a positioning block this is the axis's target; otherwise it is the last
        // target set or reached.
        return AccessResult::ok(saturate(
            m_motion == Motion::Task && m_axis.inPositionBlock() ? m_axis.target() : m_lastTarget));
    case pnu::AccessCode:
        return AccessResult::ok(m_unlocked ? 1 : 0);
    case pnu::FaultMemory:
        return AccessResult::ok(m_faults.entry(index));
    case pnu::FaultIndex:
        return AccessResult::ok(m_faults.newestIndex());
    case pnu::Warnings:
        return AccessResult::ok(warnings());
    case pnu::ControlWord:
        return AccessResult::ok(m_controlWord);
    case pnu::StatusWord:
        return AccessResult::ok(statusWord());
    case pnu::LoadDefaults:
        return AccessResult::ok(m_loadDefaultsCommand);
    case pnu::SaveParameters:
        // Parameter 971 reads 1 while Ready, Saving or Failed, and 0 when idle or done.
        return AccessResult::ok(
            m_saveState == SaveState::Idle || m_saveState == SaveState::Done ? 0 : 1);
    default:
        return AccessResult::ok(m_values.get(number, index));
    }
}

AccessResult VirtualDrive::writeValue(const ParameterRef& ref, std::int32_t value, bool persist) {
    // The flag is set for every write, even one that fails, so the next advance reconfigures the
    // model.
    m_modelInputsChanged = true;
    const std::uint16_t number = ref.parameter->number;
    // These command parameters have their own rules, so writeSpecial does their checks.
    if (number == pnu::AccessCode || number == pnu::LoadDefaults || number == pnu::SaveParameters ||
        number == pnu::FaultIndex) {
        return writeSpecial(ref, value);
    }
    if (const auto e = ParameterValues::checkWrite(*ref.value, value, m_unlocked)) {
        return AccessResult::failed(*e);
    }
    const std::uint16_t index = ref.value->index;
    switch (number) {
    case pnu::ActualPosition:
        // The position can be set only at rest; the answer is the saturated position.
        if (moving()) {
            return AccessResult::failed(PkwError::OperatingState);
        }
        setActualPosition(value);
        return AccessResult::ok(actualPosition());
    case pnu::InputFunctions:
        // Only the low seven bits are range checked, against 22.
        if ((value & 0x7F) > 22) {
            return AccessResult::failed(PkwError::OutOfLimits);
        }
        break;
    case pnu::OperatingMode:
        // Writing the mode it already has is allowed while moving; a change is not.
        if (value != m_values.get(pnu::OperatingMode) && moving()) {
            return AccessResult::failed(PkwError::OperatingState);
        }
        break;
    case pnu::MotorParameters:
        // The referencing command is not stored. 16 references at rest, 10 writes the memory, any
        // other value is accepted without effect, and the answer is 0.
        if (index == motor_index::ReferencingCommand) {
            if (value == kReferenceCommandStart) {
                if (moving()) {
                    return AccessResult::failed(PkwError::OperatingState);
                }
                reference();
            } else if (value == kReferenceCommandStore && !saveStore()) {
                return AccessResult::failed(PkwError::Other);
            }
            return AccessResult::ok(0);
        }
        break;
    default:
        break;
    }
    m_values.set(number, index, value);
    // With persist, the whole memory is written. On failure the write is reported as Other while
    // the value stays set in RAM.
    if (persist && !saveStore()) {
        return AccessResult::failed(PkwError::Other);
    }
    // The answer reads the value back, so computed parameters answer with their live value.
    return read(number, index);
}

AccessResult VirtualDrive::writeSpecial(const ParameterRef& ref, std::int32_t value) {
    const bool running = m_machine.state() == DeviceState::OperationEnabled;
    switch (ref.parameter->number) {
    case pnu::AccessCode:
        // The reset code is compared before the access code, so if both are equal the write
        // restarts. A wrong code also locks the drive again.
        if (value == m_config.resetCode) {
            m_restartPending = true;
            return AccessResult::ok(0);
        }
        if (value == m_config.accessCode) {
            m_unlocked = true;
            return AccessResult::ok(1);
        }
        m_unlocked = false;
        return AccessResult::failed(PkwError::WrongPassword);
    case pnu::FaultIndex:
        // Only 0 clears the fault history, and not while a fault is active.
        if (value != 0) {
            return AccessResult::failed(PkwError::OutOfLimits);
        }
        if (m_faults.hasActive()) {
            return AccessResult::failed(PkwError::OperatingState);
        }
        m_faults.clearHistory();
        return AccessResult::ok(0);
    default:
        break;
    }
    if (const auto e = ParameterValues::checkWrite(*ref.value, value, m_unlocked)) {
        return AccessResult::failed(*e);
    }
    if (ref.parameter->number == pnu::LoadDefaults) {
        // Values 2 and 4 need the access code, and 1 and 2 are refused while operation is enabled.
        // Value 4 erases the store but leaves the values in RAM. Any other value that passes
        // checkWrite is only recorded and echoed.
        if (value == kDefaultsMotor || value == kEraseStore) {
            if (!m_unlocked) {
                return AccessResult::failed(PkwError::NoPermission);
            }
        }
        if ((value == kDefaultsSetup || value == kDefaultsMotor) && running) {
            return AccessResult::failed(PkwError::OperatingState);
        }
        if (value == kDefaultsSetup) {
            m_values.loadDefaults(ParameterValues::Scope::Setup);
        } else if (value == kDefaultsMotor) {
            m_values.loadDefaults(ParameterValues::Scope::Motor);
        } else if (value == kEraseStore && !m_store.erase()) {
            return AccessResult::failed(PkwError::Other);
        }
        m_loadDefaultsCommand = value;
        return AccessResult::ok(value);
    }
    // Parameter 971: 0 asks whether the drive is ready (answered 1), 1 saves (answered 1 until
    // the memory is written, 0 after), 90 restores and stores the factory setting.
    if (value == kFactorySetting) {
        // The factory setting is written at once rather than at the next exchange: Idle (reads 0)
        // on success, Failed on error.
        if (!m_unlocked) {
            return AccessResult::failed(PkwError::NoPermission);
        }
        if (running) {
            return AccessResult::failed(PkwError::OperatingState);
        }
        m_values.loadDefaults(ParameterValues::Scope::All);
        m_saveState = saveStore() ? SaveState::Idle : SaveState::Failed;
    } else if (value == kSaveStart) {
        m_saveState = SaveState::Saving;
    } else if (m_saveState != SaveState::Saving) {
        m_saveState = SaveState::Ready;
    }
    return read(pnu::SaveParameters, 0);
}

// ---- non-volatile memory and restart ---------------------------------------------------------

void VirtualDrive::loadStore() {
    // Defaults come first, so parameters missing from the memory keep their default. A corrupt
    // memory leaves the defaults, raises StoreChecksum and returns before the stored position is
    // set.
    NonVolatileStore::Content content = m_store.load();
    m_values.loadDefaults(ParameterValues::Scope::All);
    m_modelInputsChanged = true;
    if (content.status == NonVolatileStore::Status::Corrupt) {
        raiseFault(fault::StoreChecksum);
        return;
    }
    // take removes each extra entry so that restore sees only parameter names.
    const auto take = [&content](const char* name, std::int32_t fallback) {
        const auto it = content.values.find(name);
        if (it == content.values.end()) {
            return fallback;
        }
        const std::int32_t v = it->second;
        content.values.erase(it);
        return v;
    };
    const std::int32_t position = take(kStoredPosition, 0);
    m_referenced = take(kStoredReferenced, 0) != 0;
    m_saveCount = std::clamp(take(kStoredSaves, 0), 0, 65535);
    m_values.restore(content.values);
    // This also makes motion Idle and marks the position as the reached target.
    setActualPosition(position);
}

// The count is saved one higher, capped at 65535, and kept in m_saveCount only once the memory is
// written.
bool VirtualDrive::saveStore() {
    std::map<std::string, std::int32_t> values = m_values.persistentValues();
    values[kStoredPosition] = actualPosition();
    values[kStoredReferenced] = m_referenced ? 1 : 0;
    values[kStoredSaves] = std::min(m_saveCount + 1, 65535);
    if (!m_store.save(values)) {
        return false;
    }
    m_saveCount = values[kStoredSaves];
    return true;
}

// Clears every piece of session state, so the master must send its configuration again (telegram
// 0) and the drive is locked again. loadStore runs after m_faults.reset, so a corrupt memory still
// leaves its fault.
void VirtualDrive::restart() {
    const double position = m_axis.position();
    m_machine.restart();
    m_faults.reset();
    m_channel.newDataExchange();
    m_telegram = 0;
    m_inDataExchange = false;
    m_unlocked = false;
    m_controlWord = 0;
    m_processData = {};
    m_motion = Motion::Idle;
    m_intermediateStop = false;
    m_tableProgram = false;
    m_activeBlock = 0;
    m_taskAcknowledge = false;
    m_saveState = SaveState::Idle;
    m_loadDefaultsCommand = 0;
    m_axis = ModelAxis{};
    loadStore();
    // An absolute encoder: the axis is where it was, whatever the memory holds.
    setActualPosition(position);
}

// ---- control word and motion ----------------------------------------------------------------

void VirtualDrive::applyControlWord(std::uint16_t controlWord) {
    // The previous word is kept for edge detection and is updated even when the rest of this
    // method returns early.
    const std::uint16_t previous = m_controlWord;
    m_controlWord = controlWord;
    const auto rising = [&](std::uint16_t bit) {
        return (controlWord & bit) != 0 && (previous & bit) == 0;
    };

    // The state machine runs first; any stop reaction it asks for is carried out before the motion
    // bits are looked at.
    const StopReaction reaction = m_machine.apply(controlWord);
    if (reaction != StopReaction::None) {
        stop(reaction);
    }
    if (rising(Acknowledge) && m_machine.state() == DeviceState::Fault) {
        acknowledgeFaults();
    }
    // Outside OperationEnabled, or while a stop ramp runs, the motion bits do nothing.
    if (m_machine.state() != DeviceState::OperationEnabled || m_motion == Motion::Stopping) {
        return;
    }

    // Mode 1 is speed control, which handles its own bits and ignores tasks, jog and reference.
    if (m_values.get(pnu::OperatingMode) == 1) {
        updateSpeedControl();
        return;
    }
    // Dropping StartEnable during a task quick-stops it.
    if ((controlWord & StartEnable) == 0 && m_motion == Motion::Task) {
        stop(StopReaction::QuickStop);
        return;
    }
    const bool hold = (controlWord & NoHold) == 0;
    m_intermediateStop = hold;
    // Either edge of ActivateTask starts a task while StartEnable is set and no jog runs, and
    // TaskAcknowledged mirrors the bit. For example, 0→1 starts a task with the status bit at 1,
    // and 1→0 starts another with it at 0.
    if (((controlWord ^ previous) & ActivateTask) != 0 && (controlWord & StartEnable) != 0 &&
        m_motion != Motion::Jog) {
        m_taskAcknowledge = (controlWord & ActivateTask) != 0;
        startTask();
    }

    const bool jogPositive = (controlWord & JogPositive) != 0;
    const bool jogNegative = (controlWord & JogNegative) != 0;
    if (m_motion == Motion::Jog) {
        if (jogPositive == jogNegative) {
            // The jog ends with its own block's deceleration.
            stopWith(m_ramp.deceleration());
        }
    } else if (m_motion == Motion::Idle && jogPositive != jogNegative) {
        // A jog starts only from Idle, so the jog bits are ignored during a task or a stop.
        startJog(jogPositive);
    }
    // Referencing needs a rising edge and an axis at rest.
    if (rising(Reference) && !moving()) {
        reference();
    }
}

TraversingBlock VirtualDrive::targetTaskBlock() const {
    // A task to a target takes its ramps and current from block 4.
    TraversingBlock b = m_values.block(kTargetTaskBlock);
    // The mode and time are forced, so the task always goes to an absolute position and halts
    // there.
    b.mode = block_mode::Absolute | block_mode::StopAfter;
    b.time = 1;
    const double referenceSpeed = m_values.get(pnu::ReferenceSpeed);
    // Process data drive the task only in mode 2 with telegram 2. The speed is a share of the
    // reference speed where 16384 is 100 %: a reference of 2000 and a word of 8192 give 1000. A
    // negative current becomes 0.
    const bool external = m_values.get(pnu::OperatingMode) == 2 && m_telegram == 2;
    if (external) {
        b.position = m_processData.target;
        b.speed = saturate(referenceSpeed * m_processData.speed / 16384.0);
        b.current = std::max<std::int32_t>(0, m_processData.current);
    } else {
        b.position = m_values.get(pnu::TargetPosition);
        b.speed = saturate(referenceSpeed * m_values.get(pnu::RelativeSpeed) / 16384.0);
    }
    return b;
}

void VirtualDrive::startTask() {
    const int selection = m_processData.blockSelection;
    // A selection above the table's size is ignored and nothing starts.
    if (selection > kBlockCount) {
        return;
    }
    // Selection 0 runs the single target block. Selection N runs the table from block N, which is
    // index N - 1 for the model; the whole table is loaded so the program can go on into later
    // blocks.
    if (selection == 0) {
        m_taskBlocks = std::make_unique<SingleBlock>(targetTaskBlock());
        m_tableProgram = false;
        m_activeBlock = 0;
    } else {
        m_taskBlocks = std::make_unique<TableBlocks>(m_values);
        m_tableProgram = true;
        m_activeBlock = selection;
    }
    const MotionScale scale = MotionScale::from(m_values);
    const BlockLimits limits{m_values.get(pnu::MaximumSpeed),
                             m_values.get(pnu::Limits, element::MaxAcceleration),
                             m_values.get(pnu::Limits, element::CurrentLimit)};
    // Blocks the source does not provide stay value-initialized.
    std::array<RefTab_st, TSetpointGenerator::kTableSize> blocks{};
    for (int i = 0; i < kBlockCount; ++i) {
        if (const auto b = m_taskBlocks->block(i)) {
            blocks[static_cast<std::size_t>(i)] = modelBlock(*b, scale, limits);
        }
    }
    m_axis.setIncrementsPerUnit(scale.incrementsPerUnit);
    m_axis.startBlocks(blocks, selection == 0 ? 0 : selection - 1);
    m_followBlocks = true;
    m_motion = Motion::Task;
    m_targetKnown = false;
}

void VirtualDrive::startJog(bool positive) {
    TraversingBlock b = m_values.block(positive ? kJogPositiveBlock : kJogNegativeBlock);
    // The direction comes from the bit, whatever sign the stored speed has.
    b.speed = positive ? std::abs(b.speed) : -std::abs(b.speed);
    m_rampBlock = b;
    startRamp();
    m_motion = Motion::Jog;
    m_targetKnown = false;
}

void VirtualDrive::updateSpeedControl() {
    // Speed control runs only while both StartEnable and NoHold are set; otherwise a running speed
    // control ramps down.
    const bool released = (m_controlWord & StartEnable) != 0 && (m_controlWord & NoHold) != 0;
    // Telegram 2 takes its speed from process data and telegram 1 from the relative speed
    // parameter, with 16384 as the reference speed.
    const std::int32_t setPoint =
        m_telegram == 2 ? m_processData.speed : m_values.get(pnu::RelativeSpeed);
    if (!released) {
        if (m_motion == Motion::SpeedControl) {
            stopWith(m_ramp.deceleration());
        }
        return;
    }
    // The ramp is planned again only when the set-point changes, so a repeated telegram does not
    // restart it.
    if (m_motion == Motion::SpeedControl && setPoint == m_speedSetPoint) {
        return;
    }
    m_speedSetPoint = setPoint;
    // Block 4's ramps are used, with the current raised to the drive's limit.
    TraversingBlock b = m_values.block(kTargetTaskBlock);
    b.speed = saturate(m_values.get(pnu::ReferenceSpeed) * double(setPoint) / 16384.0);
    b.current = m_values.get(pnu::Limits, element::CurrentLimit);
    m_rampBlock = b;
    startRamp();
    m_motion = Motion::SpeedControl;
    m_targetKnown = false;
}

void VirtualDrive::startRamp() {
    // Coming from the block generator, the ramp starts where the position loop is. Otherwise it
    // continues from its own position and speed, so a new set-point causes no jump.
    if (m_followBlocks) {
        m_ramp.start(m_axis.loopSetPoint(), m_axis.velocity());
        m_followBlocks = false;
    } else {
        m_ramp.start(m_ramp.position(), m_ramp.velocity());
    }
}

void VirtualDrive::stop(StopReaction reaction) {
    const MotionScale scale = MotionScale::from(m_values);
    switch (reaction) {
    case StopReaction::None:
        return;
    // Coast drops the torque at once and leaves the ramp at the actual position, at rest.
    case StopReaction::Coast:
        m_axis.release();
        m_ramp.start(m_axis.position(), 0.0);
        m_followBlocks = false;
        m_motion = Motion::Idle;
        m_intermediateStop = false;
        return;
    case StopReaction::Ramp:
        // A task brakes with its current block's deceleration, an idle drive with block 4's, and a
        // jog or speed control with its own ramp's deceleration.
        if (m_motion == Motion::Task) {
            stopWith(holdDeceleration(scale));
        } else {
            stopWith(m_motion == Motion::Idle
                         ? scale.acceleration(m_values.block(kTargetTaskBlock).deceleration)
                         : m_ramp.deceleration());
        }
        return;
    case StopReaction::QuickStop:
        stopWith(scale.acceleration(m_values.get(pnu::Limits, element::QuickStopDeceleration)));
        return;
    }
}

void VirtualDrive::stopWith(double deceleration) {
    // The ramp starts from the axis's speed, where the position loop asks for that speed: not
    // from a set-point that may have run away from an axis that could not follow.
    m_ramp.start(m_axis.loopSetPoint(), m_axis.velocity());
    m_followBlocks = false;
    m_motion = Motion::Stopping;
    m_intermediateStop = false;
    // A deceleration of 0 or below is replaced by a tiny positive one so that hold still lowers
    // the speed, if very slowly.
    m_stopDeceleration = deceleration > 0.0 ? deceleration : 1e-9;
}

void VirtualDrive::raiseFault(std::uint16_t code) {
    // When raise reports false and the drive is already in Fault, nothing more happens.
    if (!m_faults.raise(code) && m_machine.state() == DeviceState::Fault) {
        return;
    }
    const StopReaction reaction = m_machine.enterFault();
    // Any reaction from the state machine, or any motion under way, becomes a quick stop.
    if (reaction != StopReaction::None || m_motion != Motion::Idle) {
        stop(StopReaction::QuickStop);
    }
}

void VirtualDrive::acknowledgeFaults() {
    const double maxTemperature =
        m_values.get(pnu::MotorParameters, motor_index::MaxTemperature) - kTemperatureHysteresis;
    // An over-temperature fault stays while the motor is above its maximum less the hysteresis:
    // with a maximum of 80 it can be acknowledged only at 75 or below. The state machine leaves
    // Fault only when every fault has cleared.
    const bool cleared = m_faults.acknowledge([&](std::uint16_t code) {
        return code == fault::OverTemperature && m_axis.temperature() > maxTemperature;
    });
    if (cleared) {
        m_machine.faultCleared();
    }
}

void VirtualDrive::reference() {
    // The reference point is not saved here; it reaches the memory at the next save.
    setActualPosition(m_values.get(pnu::Referencing, element::ReferenceCoordinate));
    m_referenced = true;
}

void VirtualDrive::setActualPosition(double position) {
    // The scaling is refreshed from the parameters before the position is set. Any motion is
    // dropped, and the position becomes the reached target so TargetReached can come on.
    m_axis.setIncrementsPerUnit(MotionScale::from(m_values).incrementsPerUnit);
    m_axis.setPosition(position);
    m_ramp.start(position, 0.0);
    m_followBlocks = false;
    m_motion = Motion::Idle;
    m_lastTarget = position;
    m_targetKnown = true;
}

bool VirtualDrive::torqueOn() const {
    // Torque stays on through a stop ramp even after the state has left OperationEnabled.
    return m_machine.state() == DeviceState::OperationEnabled || m_motion == Motion::Stopping;
}

bool VirtualDrive::moving() const {
    // The drive counts as moving while any motion runs or while the axis is not yet at rest.
    return m_motion != Motion::Idle || !m_axis.atRest();
}

double VirtualDrive::currentLimit() const {
    const double limit = m_values.get(pnu::Limits, element::CurrentLimit);
    if (m_motion == Motion::Jog) {
        // A jog is limited by its block's current; speed control falls through to the parameter
        // limit.
        return std::min<double>(limit, m_ramp.currentLimit());
    }
    if (m_motion == Motion::Task) {
        // Held on its way, a task keeps the current limit of its block.
        if (const auto block = m_taskBlocks->block(m_axis.currentBlock())) {
            return std::min<double>(limit, block->current);
        }
    }
    return limit;
}

void VirtualDrive::sample(const MotionScale& scale, const SequencerLimits& limits) {
    // Without torque the axis is released, the ramp follows it at rest and the following-error and
    // current-limit counters start again; no operating time is counted.
    if (!torqueOn()) {
        m_axis.release();
        m_ramp.start(m_axis.position(), 0.0);
        m_followBlocks = false;
        m_followingError = 0.0;
        m_limitSamples = 0;
        return;
    }
    m_operatingSeconds += kSampleSeconds;
    switch (m_motion) {
    case Motion::Idle:
        break;
    case Motion::Stopping:
        m_ramp.hold(m_stopDeceleration);
        // The torque stays on until the axis has come to rest behind its ramp.
        if (m_ramp.velocity() == 0.0 && m_axis.atRest()) {
            m_motion = Motion::Idle;
            m_taskBlocks.reset();
        }
        break;
    case Motion::Task:
        if (m_intermediateStop) {
            // On the first held sample the ramp takes over from where the axis is. When NoHold
            // returns, resumeBlocks continues the task from there.
            if (m_followBlocks) {
                // The hold brakes from the axis's speed with the block's deceleration.
                m_ramp.start(m_axis.loopSetPoint(), m_axis.velocity());
                m_holdDeceleration = holdDeceleration(scale);
                m_followBlocks = false;
            }
            m_ramp.hold(m_holdDeceleration);
        } else if (!m_followBlocks) {
            m_axis.resumeBlocks();
            m_followBlocks = true;
        }
        break;
    case Motion::Jog:
    case Motion::SpeedControl:
        m_ramp.step(m_rampBlock, limits);
        break;
    }

    // Each sample has exactly one set-point source: the block generator or the ramp, which the
    // axis follows under the current limit.
    if (m_followBlocks) {
        m_axis.stepBlocks();
    } else {
        m_axis.follow(m_ramp.position(), currentLimit());
    }
    if (m_motion == Motion::Task && m_followBlocks) {
        if (m_tableProgram) {
            // In a table program, the block being run is reported one-based in the high byte of
            // HZSW.
            m_activeBlock = m_axis.currentBlock() + 1;
        }
        if (m_axis.blocksDone()) {
            m_motion = Motion::Idle;
            // A task that ended in a positioning block has its target as the reached target;
            // otherwise the last set-point takes that role.
            m_targetKnown = m_axis.inPositionBlock();
            m_lastTarget = m_targetKnown ? m_axis.target() : m_axis.setPoint();
        }
    }
    checkFaults();
}

// Needs m_taskBlocks, which exists during a task. A missing block or a deceleration of 0 or below
// gives the smallest acceleration.
double VirtualDrive::holdDeceleration(const MotionScale& scale) const {
    const std::optional<TraversingBlock> block = m_taskBlocks->block(m_axis.currentBlock());
    const double deceleration = block ? scale.acceleration(block->deceleration) : 0.0;
    return deceleration > 0.0 ? deceleration : scale.smallestAcceleration();
}

void VirtualDrive::checkFaults() {
    const double setPoint = m_axis.setPoint();
    const int direction = m_axis.setPointDirection();
    m_followingError = m_axis.followingError();

    const std::int32_t lower = m_values.get(pnu::LowerSoftwareLimit);
    const std::int32_t upper = m_values.get(pnu::UpperSoftwareLimit);
    // Software limits apply only when lower < upper and not while stopping. They trip only while
    // the set-point is past a limit and still heading out, so an axis beyond a limit can be moved
    // back.
    if (lower < upper && m_motion != Motion::Stopping &&
        ((setPoint > upper && direction > 0) || (setPoint < lower && direction < 0))) {
        raiseFault(fault::SoftwareLimit);
    }
    if (m_followingError > m_values.get(pnu::FollowingErrorLimit)) {
        raiseFault(fault::FollowingError);
    }
    if (m_axis.temperature() > m_values.get(pnu::MotorParameters, motor_index::MaxTemperature)) {
        raiseFault(fault::OverTemperature);
    }
    // The output stage's protection: a current held at its limit above I2t_limit percent of the
    // rated motor current for longer than FET_prot_time trips it.
    const double protectedLevel = m_values.get(pnu::MotorParameters, motor_index::I2tLimit) /
                                  100.0 * m_values.get(pnu::RatedCurrent);
    // Counts consecutive samples at the current limit above the protected level: for example, 150
    // % of a rated 2000 mA is 3000 mA. The count is compared in milliseconds with the FET
    // protection time.
    if (m_axis.currentLimited() && std::fabs(m_axis.currentMilliAmps()) > protectedLevel) {
        ++m_limitSamples;
    } else {
        m_limitSamples = 0;
    }
    if (m_limitSamples * kSampleSeconds * 1000 >
        m_values.get(pnu::MotorParameters, motor_index::FetProtectionTime)) {
        raiseFault(fault::OverCurrent);
    }
    const double supply = m_axis.supplyVoltage();
    // The DC link is judged against the supply voltage by the two fractions above.
    if (m_axis.dcLinkVoltage() > kOverVoltage * supply) {
        raiseFault(fault::OverVoltage);
    } else if (m_axis.dcLinkVoltage() < kUnderVoltage * supply) {
        raiseFault(fault::UnderVoltage);
    }
}

// ---- status ----------------------------------------------------------------------------------

std::int32_t VirtualDrive::actualPosition() const {
    return saturate(m_axis.position());
}

std::int16_t VirtualDrive::speedWord() const {
    const double reference = MotionScale::from(m_values).referenceSpeed;
    // 16384 stands for the reference speed; a reference of 0 or below gives 0, and the result is
    // clamped to int16.
    const double relative = reference > 0.0 ? m_axis.velocity() / reference * 16384.0 : 0.0;
    return static_cast<std::int16_t>(std::clamp(std::lround(relative), -32768L, 32767L));
}

std::uint16_t VirtualDrive::warnings() const {
    std::uint16_t bits = 0;
    if (m_axis.temperature() >= m_values.get(pnu::TemperatureWarning)) {
        bits |= WarnTemperature;
    }
    if (m_axis.currentLimited()) {
        bits |= WarnCurrentLimit;
    }
    // The warning comes at FollowingErrorWarning percent of the limit: a limit of 1000 and 80 %
    // warn above 800.
    if (m_followingError > m_values.get(pnu::FollowingErrorLimit) *
                               (m_values.get(pnu::FollowingErrorWarning) / 100.0)) {
        bits |= WarnFollowingError;
    }
    if (m_saveState == SaveState::Failed) {
        bits |= WarnStoreNotWritten;
    }
    return bits;
}

std::uint16_t VirtualDrive::statusWord() const {
    // ControlRequested is always set.
    std::uint16_t zsw = m_machine.statusBits() | ControlRequested;
    if (warnings() != 0) {
        zsw |= Warning;
    }
    if (m_followingError <= m_values.get(pnu::FollowingErrorLimit)) {
        zsw |= NoFollowingError;
    }
    // TargetReached needs no motion, an axis at rest, a known target and a position within the
    // positioning window of it.
    if (m_motion == Motion::Idle && m_axis.atRest() && m_targetKnown &&
        std::fabs(m_lastTarget - m_axis.position()) <= m_values.get(pnu::PositioningWindow)) {
        zsw |= TargetReached;
    }
    if (m_referenced) {
        zsw |= ReferenceSet;
    }
    if (m_taskAcknowledge) {
        zsw |= TaskAcknowledged;
    }
    if (m_motion == Motion::Task) {
        zsw |= TraversingActive;
    }
    // The position value, not the measured one: an axis at rest on the cam must not flicker.
    if (actualPosition() > m_values.get(pnu::CamPosition)) {
        zsw |= AboveCam;
    }
    return zsw;
}

std::uint16_t VirtualDrive::hzsw() const {
    std::uint16_t low = 0;
    if (m_motion == Motion::Task && m_tableProgram) {
        low |= ProgramRunning;
    }
    if (m_motion == Motion::Task && m_intermediateStop) {
        low |= HoldActive;
    }
    if (m_motion == Motion::Jog) {
        low |= JogActive;
    }
    // The high byte holds the active block number (0 for a single target task), and the low byte
    // holds the program, hold and jog flags.
    return static_cast<std::uint16_t>((m_activeBlock & 0xFF) << 8) | low;
}

} // namespace vdrive
