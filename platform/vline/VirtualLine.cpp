#include "VirtualLine.h"

#include "PlainSlaveDevice.h"

#include <algorithm>
#include <utility>

namespace vline {

namespace {

bool isStationAddress(std::uint8_t address) {
    return address <= kHighestStationAddress;
}

bool isMasterKind(StationKind kind) {
    return kind != StationKind::PassiveSlave;
}

void setBit(DataTransferList& list, std::uint8_t address) {
    list[address / 8] = static_cast<std::uint8_t>(list[address / 8] | (1u << (address % 8)));
}

bool testBit(const DataTransferList& list, std::uint8_t address) {
    return address / 8 < list.size() && (list[address / 8] & (1u << (address % 8))) != 0;
}

SlaveDiagnosis masterMadeDiagnosis(std::uint8_t status1) {
    return {status1, 0x00, 0x00, diag::kNoMaster, 0x00, 0x00};
}

// After a stall (a debugger, a suspended machine) the line does not try to catch up with more
// than this much bus time at once; the missed time is simply skipped.
constexpr std::chrono::milliseconds kMaximumCatchUp{200};

} // namespace

VirtualLine::VirtualLine(TimingMode timing) : timing_(timing) {
    if (timing_ == TimingMode::RealTime) {
        thread_ = std::thread([this] { runRealTime(); });
    }
}

VirtualLine::~VirtualLine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    threadStop_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

// --- Use of the line ---------------------------------------------------------------------

std::uint64_t VirtualLine::acquire(std::string_view ownerTag) {
    std::lock_guard lock(mutex_);
    if (ownerHandle_ != 0) {
        return 0;
    }
    ownerHandle_ = nextHandle_++;
    ownerTag_ = ownerTag;
    return ownerHandle_;
}

bool VirtualLine::release(std::uint64_t handle) {
    std::lock_guard lock(mutex_);
    if (handle == 0 || handle != ownerHandle_) {
        return false;
    }
    ownerHandle_ = 0;
    ownerTag_.clear();
    return true;
}

std::string VirtualLine::owner() const {
    std::lock_guard lock(mutex_);
    return ownerTag_;
}

// --- Stations ----------------------------------------------------------------------------

LineResult VirtualLine::attach(std::uint8_t address, std::shared_ptr<DpSlaveDevice> device) {
    if (!isStationAddress(address) || !device) {
        return LineResult::InvalidAddress;
    }
    std::lock_guard lock(mutex_);
    if (stations_.contains(address) || (bus_ && bus_->masterAddress == address)) {
        return LineResult::AddressInUse;
    }
    Station station;
    station.slave.emplace(std::move(device));
    stations_.emplace(address, std::move(station));
    return LineResult::Ok;
}

LineResult VirtualLine::addPlainSlave(std::uint8_t address, std::uint16_t identNumber) {
    return attach(address, std::make_shared<PlainSlaveDevice>(identNumber));
}

LineResult VirtualLine::addMaster(std::uint8_t address, StationKind kind) {
    if (!isStationAddress(address) || !isMasterKind(kind)) {
        return LineResult::InvalidAddress;
    }
    std::lock_guard lock(mutex_);
    if (stations_.contains(address) || (bus_ && bus_->masterAddress == address)) {
        return LineResult::AddressInUse;
    }
    Station station;
    station.kind = kind;
    stations_.emplace(address, std::move(station));
    return LineResult::Ok;
}

void VirtualLine::detach(std::uint8_t address) {
    std::lock_guard lock(mutex_);
    stations_.erase(address);
}

// --- Master side -------------------------------------------------------------------------

LineResult VirtualLine::loadBusParameters(std::span<const std::uint8_t> set) {
    const auto parsed = BusParameters::fromBytes(set);
    if (!parsed) {
        return LineResult::InvalidParameterSet;
    }
    return loadBusParameters(*parsed);
}

LineResult VirtualLine::loadBusParameters(const BusParameters& parameters) {
    if (!BusParameters::baudRateForCode(parameters.baudRateCode) ||
        parameters.masterAddress > kHighestSlaveAddress) {
        return LineResult::InvalidParameterSet;
    }
    {
        std::lock_guard lock(mutex_);
        if (stations_.contains(parameters.masterAddress)) {
            return LineResult::AddressInUse;
        }
        if (slaves_.contains(parameters.masterAddress)) {
            return LineResult::InvalidAddress;
        }
        bus_ = parameters;
    }
    return LineResult::Ok;
}

LineResult VirtualLine::loadSlaveParameters(std::uint8_t address,
                                            std::span<const std::uint8_t> set) {
    if (address > kHighestSlaveAddress) {
        return LineResult::InvalidAddress;
    }
    std::optional<SlaveParameters> parameters;
    if (!SlaveParameters::isEmptySet(set)) {
        auto parsed = SlaveParameters::fromBytes(set);
        if (!parsed) {
            return LineResult::InvalidParameterSet;
        }
        parameters = *parsed;
    }
    {
        std::lock_guard lock(mutex_);
        if (bus_ && bus_->masterAddress == address) {
            return LineResult::InvalidAddress;
        }
        const std::uint8_t master = bus_ ? bus_->masterAddress : diag::kNoMaster;
        Station* station = findSlaveStation(address);
        if (!parameters) {
            // The master stops polling the slave: to the slave its master is gone.
            if (station && station->slave->masterAddress() == master) {
                station->slave->loseMaster();
            }
            slaves_.erase(address);
        } else {
            PolledSlave slave;
            slave.parameters = std::move(*parameters);
            slave.outputs.assign(slave.parameters.lengths.outputs, 0);
            slave.inputs.assign(slave.parameters.lengths.inputs, 0);
            slaves_.insert_or_assign(address, std::move(slave));
        }
    }
    return LineResult::Ok;
}

LineResult VirtualLine::setMode(MasterMode mode) {
    {
        std::lock_guard lock(mutex_);
        if (mode != MasterMode::Offline && !bus_) {
            return LineResult::NoBusParameters;
        }
        const MasterMode previous = std::exchange(mode_, mode);
        const bool wasRunning = previous == MasterMode::Clear || previous == MasterMode::Operate;
        const bool running = mode == MasterMode::Clear || mode == MasterMode::Operate;
        if (wasRunning && !running) {
            stopSlavesLocked();
        } else if (!wasRunning && running) {
            for (auto& [address, slave] : slaves_) {
                slave.startupRequested = true;
                slave.started = false;
                slave.lost = false;
            }
        } else if (previous == MasterMode::Operate && mode == MasterMode::Clear) {
            for (auto& [address, slave] : slaves_) {
                Station* station = findSlaveStation(address);
                if (slave.started && station &&
                    station->slave->state() == SlaveStation::State::DataExchange) {
                    station->slave->device().masterCleared();
                }
            }
        }
        if (!running) {
            dataTransferList_.fill(0);
        }
    }
    return LineResult::Ok;
}

MasterStatus VirtualLine::masterStatus() const {
    std::lock_guard lock(mutex_);
    MasterStatus status;
    status.mode = mode_;
    status.busParametersLoaded = bus_.has_value();
    status.online = online();
    status.address = bus_ ? bus_->masterAddress : 0;
    for (const auto& [address, slave] : slaves_) {
        const Station* station = findSlaveStation(address);
        const bool stillExchanging =
            station && station->slave->state() == SlaveStation::State::DataExchange;
        if (slave.lost || (slave.started && !stillExchanging)) {
            status.slavesLost = true;
        }
    }
    return status;
}

LineResult VirtualLine::writeOutputs(std::uint8_t address, std::span<const std::uint8_t> data,
                                     std::size_t offset) {
    std::lock_guard lock(mutex_);
    const auto it = slaves_.find(address);
    if (it == slaves_.end()) {
        return LineResult::NotConfigured;
    }
    std::vector<std::uint8_t>& outputs = it->second.outputs;
    if (offset > outputs.size() || data.size() > outputs.size() - offset) {
        return LineResult::OutOfRange;
    }
    std::copy(data.begin(), data.end(), outputs.begin() + static_cast<std::ptrdiff_t>(offset));
    if (timing_ == TimingMode::Fast) {
        runCyclesLocked(1);
    }
    return LineResult::Ok;
}

InputRead VirtualLine::readInputs(std::uint8_t address, std::span<std::uint8_t> buffer) const {
    std::lock_guard lock(mutex_);
    return readInputsLocked(address, buffer);
}

InputRead VirtualLine::readFreshInputs(std::uint8_t address, std::span<std::uint8_t> buffer,
                                       std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const std::uint64_t before = cycles_;
    if (timing_ == TimingMode::Fast) {
        runCyclesLocked(1);
    } else {
        cycleCompleted_.wait_for(lock, timeout, [&] { return cycles_ != before || stopping_; });
    }
    InputRead read = readInputsLocked(address, buffer);
    read.fresh = cycles_ != before;
    return read;
}

InputRead VirtualLine::readInputsLocked(std::uint8_t address,
                                        std::span<std::uint8_t> buffer) const {
    InputRead read;
    const auto it = slaves_.find(address);
    if (it == slaves_.end()) {
        read.result = LineResult::NotConfigured;
        return read;
    }
    const std::vector<std::uint8_t>& inputs = it->second.inputs;
    read.imageLength = inputs.size();
    read.copied = std::min(buffer.size(), inputs.size());
    std::copy_n(inputs.begin(), read.copied, buffer.begin());
    read.dataExchange = testBit(dataTransferList_, address);
    return read;
}

std::optional<IoLengths> VirtualLine::ioLengths(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const auto it = slaves_.find(address);
    if (it == slaves_.end()) {
        return std::nullopt;
    }
    return it->second.parameters.lengths;
}

SlaveDiagnosis VirtualLine::slaveDiagnosis(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const auto station = stations_.find(address);
    if (!online() || station == stations_.end()) {
        return masterMadeDiagnosis(diag::kStationNonExistent);
    }
    if (!station->second.slave) {
        // A master has no DP slave functions to answer with.
        return masterMadeDiagnosis(diag::kNotSupported);
    }
    SlaveDiagnosis d = station->second.slave->diagnosis();
    if (d[3] != diag::kNoMaster && d[3] != bus_->masterAddress) {
        d[0] |= diag::kMasterLock;
    }
    const auto slave = slaves_.find(address);
    if (slave != slaves_.end() && !slave->second.parameters.active()) {
        d[1] |= diag::kDeactivated;
    }
    return d;
}

DataTransferList VirtualLine::dataTransferList() const {
    std::lock_guard lock(mutex_);
    return dataTransferList_;
}

bool VirtualLine::isInDataExchange(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    return testBit(dataTransferList_, address);
}

std::vector<LiveListEntry> VirtualLine::liveList() const {
    std::lock_guard lock(mutex_);
    std::vector<LiveListEntry> list;
    if (!online()) {
        return list;
    }
    for (const auto& [address, station] : stations_) {
        list.push_back({address, station.kind});
    }
    list.push_back({bus_->masterAddress, StationKind::MasterInRing});
    std::sort(list.begin(), list.end(),
              [](const LiveListEntry& a, const LiveListEntry& b) { return a.address < b.address; });
    return list;
}

void VirtualLine::setAutomaticRecovery(bool on) {
    std::lock_guard lock(mutex_);
    automaticRecovery_ = on;
}

// --- Time --------------------------------------------------------------------------------

CycleTiming VirtualLine::cycleTiming() const {
    std::lock_guard lock(mutex_);
    return cycleTimingLocked();
}

std::chrono::nanoseconds VirtualLine::cycleTime() const {
    std::lock_guard lock(mutex_);
    return cycleTimeLocked();
}

std::uint64_t VirtualLine::cycleCount() const {
    std::lock_guard lock(mutex_);
    return cycles_;
}

LineResult VirtualLine::runCycles(std::size_t n) {
    if (timing_ != TimingMode::Fast) {
        return LineResult::NotInFastMode;
    }
    std::lock_guard lock(mutex_);
    runCyclesLocked(n);
    return LineResult::Ok;
}

LineResult VirtualLine::advance(std::chrono::nanoseconds elapsed) {
    if (timing_ != TimingMode::Fast) {
        return LineResult::NotInFastMode;
    }
    std::lock_guard lock(mutex_);
    fastTimeCarry_ += elapsed;
    const std::chrono::nanoseconds period = cycleTimeLocked();
    const auto n = static_cast<std::size_t>(fastTimeCarry_ / period);
    fastTimeCarry_ -= period * static_cast<std::int64_t>(n);
    runCyclesLocked(n);
    return LineResult::Ok;
}

// --- Fault injection ---------------------------------------------------------------------

LineResult VirtualLine::withSlaveStation(std::uint8_t address, const auto& action) {
    std::lock_guard lock(mutex_);
    Station* station = findSlaveStation(address);
    if (!station) {
        return LineResult::NoStation;
    }
    action(station->faults);
    return LineResult::Ok;
}

LineResult VirtualLine::dropAnswers(std::uint8_t address, unsigned count) {
    return withSlaveStation(address, [&](InjectedFaults& f) { f.dropAnswers(count); });
}

LineResult VirtualLine::delayAnswers(std::uint8_t address, unsigned cycles) {
    return withSlaveStation(address, [&](InjectedFaults& f) { f.delayAnswers(cycles); });
}

LineResult VirtualLine::leaveDataExchange(std::uint8_t address) {
    return withSlaveStation(address, [](InjectedFaults& f) { f.leaveDataExchange(); });
}

LineResult VirtualLine::injectParameterError(std::uint8_t address, std::uint16_t errorNumber) {
    return withSlaveStation(address,
                            [&](InjectedFaults& f) { f.injectParameterError(errorNumber); });
}

LineResult VirtualLine::corruptNextTelegram(std::uint8_t address) {
    return withSlaveStation(address, [](InjectedFaults& f) { f.corruptNextTelegram(); });
}

// --- Internals ---------------------------------------------------------------------------

bool VirtualLine::online() const {
    return bus_.has_value() && mode_ != MasterMode::Offline;
}

bool VirtualLine::polling() const {
    return online() && (mode_ == MasterMode::Clear || mode_ == MasterMode::Operate);
}

CycleTiming VirtualLine::cycleTimingLocked() const {
    const BusParameters bus = bus_.value_or(BusParameters{});
    std::vector<IoLengths> polled;
    if (polling()) {
        for (const auto& [address, slave] : slaves_) {
            if (slave.parameters.active()) {
                polled.push_back(slave.parameters.lengths);
            }
        }
    }
    const auto mastersInRing =
        1 + std::count_if(stations_.begin(), stations_.end(),
                          [](const auto& s) { return s.second.kind == StationKind::MasterInRing; });
    return CycleTiming::compute(bus, polled, static_cast<unsigned>(mastersInRing));
}

std::chrono::nanoseconds VirtualLine::cycleTimeLocked() const {
    if (!online()) {
        return kOfflineTick;
    }
    return std::max(cycleTimingLocked().cycleTime, std::chrono::nanoseconds(1));
}

VirtualLine::Station* VirtualLine::findSlaveStation(std::uint8_t address) {
    const auto it = stations_.find(address);
    return it != stations_.end() && it->second.slave ? &it->second : nullptr;
}

const VirtualLine::Station* VirtualLine::findSlaveStation(std::uint8_t address) const {
    const auto it = stations_.find(address);
    return it != stations_.end() && it->second.slave ? &it->second : nullptr;
}

void VirtualLine::runCyclesLocked(std::size_t n) {
    if (n == 0) {
        return;
    }
    const std::chrono::nanoseconds period = cycleTimeLocked();
    if (polling()) {
        for (std::size_t i = 0; i < n; ++i) {
            runOneCycleLocked(period);
        }
    } else {
        // Nothing is polled: the cycles differ only in the time they let pass.
        dataTransferList_.fill(0);
        advanceDevicesLocked(period * static_cast<std::int64_t>(n));
        cycles_ += n;
    }
    cycleCompleted_.notify_all();
}

void VirtualLine::runOneCycleLocked(std::chrono::nanoseconds period) {
    dataTransferList_.fill(0);
    for (auto& [address, slave] : slaves_) {
        if (slave.parameters.active()) {
            pollSlaveLocked(address, slave);
        }
    }
    advanceDevicesLocked(period);
    ++cycles_;
}

void VirtualLine::pollSlaveLocked(std::uint8_t address, PolledSlave& slave) {
    Station* station = findSlaveStation(address);
    const bool exchanging = station && station->slave->state() == SlaveStation::State::DataExchange;
    if (slave.started && !exchanging) {
        slave.started = false;
        slave.lost = true;
    }
    if (!station) {
        return;
    }
    if (!slave.started) {
        if (slave.startupRequested || automaticRecovery_) {
            startSlaveLocked(*station, slave);
        }
        return;
    }
    if (station->faults.takeLeaveRequest()) {
        station->slave->loseMaster();
        slave.started = false;
        slave.lost = true;
        return;
    }
    std::vector<std::uint8_t> outputs = slave.outputs;
    if (mode_ == MasterMode::Clear) {
        std::fill(outputs.begin(), outputs.end(), 0);
    }
    std::vector<std::uint8_t> inputs(slave.parameters.lengths.inputs, 0);
    station->slave->exchange(outputs, inputs);
    InjectedFaults::Outcome outcome = station->faults.process(outputs, std::move(inputs));
    if (!outcome.answered) {
        return;
    }
    if (outcome.image) {
        slave.inputs = std::move(*outcome.image);
    }
    setBit(dataTransferList_, address);
}

void VirtualLine::startSlaveLocked(Station& station, PolledSlave& slave) {
    // Set_Prm and Chk_Cfg in this cycle; data exchange begins with the next one.
    slave.startupRequested = false;
    SlaveStation& s = *station.slave;
    if (!s.parameterise(bus_->masterAddress, slave.parameters.parameters) ||
        !s.configure(slave.parameters.configuration, slave.parameters.lengths)) {
        return;
    }
    slave.started = true;
    slave.lost = false;
    if (mode_ == MasterMode::Clear) {
        s.device().masterCleared();
    }
}

void VirtualLine::advanceDevicesLocked(std::chrono::nanoseconds elapsed) {
    deviceTimeCarry_ += elapsed;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(deviceTimeCarry_);
    deviceTimeCarry_ -= micros;
    for (auto& [address, station] : stations_) {
        if (station.slave) {
            station.slave->advance(micros);
        }
    }
}

void VirtualLine::stopSlavesLocked() {
    const std::uint8_t master = bus_ ? bus_->masterAddress : diag::kNoMaster;
    for (auto& [address, station] : stations_) {
        if (station.slave && station.slave->masterAddress() == master) {
            station.slave->loseMaster();
        }
    }
    for (auto& [address, slave] : slaves_) {
        slave.started = false;
        slave.lost = false;
    }
}

void VirtualLine::runRealTime() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex_);
    Clock::time_point due = Clock::now();
    Clock::time_point lastWake = due;
    while (!stopping_) {
        const Clock::time_point wakeAt = std::max(due, lastWake + kMinimumWakeInterval);
        if (threadStop_.wait_until(lock, wakeAt, [this] { return stopping_; })) {
            break;
        }
        const Clock::time_point now = Clock::now();
        lastWake = now;
        const std::chrono::nanoseconds period = cycleTimeLocked();
        if (now - due > kMaximumCatchUp) {
            due = now;
        }
        const auto n = static_cast<std::size_t>((now - due) / period) + 1;
        runCyclesLocked(n);
        due += period * static_cast<std::int64_t>(n);
    }
}

} // namespace vline
