#pragma once

#include "BusParameters.h"
#include "CycleTiming.h"
#include "DpSlaveDevice.h"
#include "InjectedFaults.h"
#include "LineTypes.h"
#include "SlaveParameters.h"
#include "SlaveStation.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vline {

// One PROFIBUS-DP line as one interface card sees it: a DP class-1 master (bus parameters, a
// slave parameter set per slave, the modes STOP, CLEAR and OPERATE, the start-up of each slave,
// cyclic data exchange, diagnosis, live list and data-transfer list) and the stations on the
// line. The vendor library emulations drive the master side; devices attach as slaves.
//
// Every public operation may be called from any thread; one lock inside the line guards its
// state and every call into a device.
class VirtualLine {
public:
    // Time the devices are given while the master is not on the bus.
    static constexpr std::chrono::milliseconds kOfflineTick{10};
    // The real-time thread never wakes more often than this; shorter cycles run in batches.
    static constexpr std::chrono::milliseconds kMinimumWakeInterval{1};

    explicit VirtualLine(TimingMode timing);
    ~VirtualLine();
    VirtualLine(const VirtualLine&) = delete;
    VirtualLine& operator=(const VirtualLine&) = delete;

    TimingMode timing() const { return timing_; }

    // --- Use of the line by one interface --------------------------------------------------
    // A nonzero handle when the line was free; 0 while another user holds it.
    std::uint64_t acquire(std::string_view ownerTag);
    // Frees the line if the handle is the holder's.
    bool release(std::uint64_t handle);
    // The holder's tag; empty while the line is free.
    std::string owner() const;

    // --- Stations ----------------------------------------------------------------------------
    LineResult attach(std::uint8_t address, std::shared_ptr<DpSlaveDevice> device);
    // A slave with nothing behind it and the given identification number.
    LineResult addPlainSlave(std::uint8_t address, std::uint16_t identNumber);
    // Another master; it shows in the live list with its kind and passes the token when it is
    // in the ring.
    LineResult addMaster(std::uint8_t address, StationKind kind);
    // Removes whatever station is at the address; the master sees no more answers from it.
    void detach(std::uint8_t address);

    // --- Master side -------------------------------------------------------------------------
    LineResult loadBusParameters(std::span<const std::uint8_t> set);
    LineResult loadBusParameters(const BusParameters& parameters);
    // A complete slave parameter set, or the empty set that removes the slave from the list.
    // Loading a set while the master runs makes it start the slave again.
    LineResult loadSlaveParameters(std::uint8_t address, std::span<const std::uint8_t> set);
    LineResult setMode(MasterMode mode);
    MasterStatus masterStatus() const;

    // Writes into the slave's output image at `offset`; in fast mode one bus cycle runs at once.
    LineResult writeOutputs(std::uint8_t address, std::span<const std::uint8_t> data,
                            std::size_t offset = 0);
    // The input image as the last cycle left it; reading twice within one cycle gives the same.
    InputRead readInputs(std::uint8_t address, std::span<std::uint8_t> buffer) const;
    // Waits (at most `timeout`) for the next cycle to complete, then reads. In fast mode the
    // cycle runs at once.
    InputRead readFreshInputs(std::uint8_t address, std::span<std::uint8_t> buffer,
                              std::chrono::milliseconds timeout);
    // Byte counts of the slave's process data as its configuration gives them.
    std::optional<IoLengths> ioLengths(std::uint8_t address) const;

    SlaveDiagnosis slaveDiagnosis(std::uint8_t address) const;
    DataTransferList dataTransferList() const;
    bool isInDataExchange(std::uint8_t address) const;
    // Stations that answer, in address order; empty while the master is not on the bus.
    std::vector<LiveListEntry> liveList() const;

    // A real master starts a slave again by itself when it dropped out (on): otherwise only
    // loading its parameter set again or STOP followed by CLEAR or OPERATE does.
    void setAutomaticRecovery(bool on);

    // --- Time --------------------------------------------------------------------------------
    // Cycle of the present configuration: telegrams of every slave polled in this mode, idle
    // times, token passes and the Min_Slave_Interval bound.
    CycleTiming cycleTiming() const;
    // What one cycle lasts on the line now (kOfflineTick while the master is not on the bus).
    std::chrono::nanoseconds cycleTime() const;
    std::uint64_t cycleCount() const;
    // Fast mode: runs n cycles, or as many as fit into the time given.
    LineResult runCycles(std::size_t n);
    LineResult advance(std::chrono::nanoseconds elapsed);

    // --- Fault injection for tests, per slave address ----------------------------------------
    LineResult dropAnswers(std::uint8_t address, unsigned count);
    LineResult delayAnswers(std::uint8_t address, unsigned cycles);
    LineResult leaveDataExchange(std::uint8_t address);
    LineResult injectParameterError(std::uint8_t address, std::uint16_t errorNumber);
    LineResult corruptNextTelegram(std::uint8_t address);

private:
    struct Station {
        StationKind kind = StationKind::PassiveSlave;
        std::optional<SlaveStation> slave; // none for a master
        InjectedFaults faults;
    };

    // The master's view of one slave in its list.
    struct PolledSlave {
        SlaveParameters parameters;
        std::vector<std::uint8_t> outputs;
        std::vector<std::uint8_t> inputs;
        bool startupRequested = true;
        bool started = false; // the start-up succeeded and the slave has not been lost since
        bool lost = false;    // dropped out of data exchange by itself
    };

    bool online() const;
    bool polling() const;
    CycleTiming cycleTimingLocked() const;
    std::chrono::nanoseconds cycleTimeLocked() const;
    Station* findSlaveStation(std::uint8_t address);
    const Station* findSlaveStation(std::uint8_t address) const;
    LineResult withSlaveStation(std::uint8_t address, const auto& action);

    void runCyclesLocked(std::size_t n);
    void runOneCycleLocked(std::chrono::nanoseconds period);
    void pollSlaveLocked(std::uint8_t address, PolledSlave& slave);
    void startSlaveLocked(Station& station, PolledSlave& slave);
    void advanceDevicesLocked(std::chrono::nanoseconds elapsed);
    void stopSlavesLocked();
    InputRead readInputsLocked(std::uint8_t address, std::span<std::uint8_t> buffer) const;

    void runRealTime();

    const TimingMode timing_;
    mutable std::mutex mutex_;
    std::condition_variable cycleCompleted_;
    std::condition_variable threadStop_;

    std::optional<BusParameters> bus_;
    MasterMode mode_ = MasterMode::Offline;
    bool automaticRecovery_ = true;
    std::map<std::uint8_t, Station> stations_;
    std::map<std::uint8_t, PolledSlave> slaves_;
    DataTransferList dataTransferList_{};
    std::uint64_t cycles_ = 0;
    std::chrono::nanoseconds deviceTimeCarry_{0};
    std::chrono::nanoseconds fastTimeCarry_{0};

    std::uint64_t ownerHandle_ = 0;
    std::string ownerTag_;
    std::uint64_t nextHandle_ = 1;

    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vline
