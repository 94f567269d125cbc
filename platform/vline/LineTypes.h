#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vline {

// Highest address a DP slave can be parameterised at; 126 is the commissioning default and 127
// the broadcast address.
inline constexpr std::uint8_t kHighestSlaveAddress = 125;
// Highest address a station can occupy on the line.
inline constexpr std::uint8_t kHighestStationAddress = 126;

// Operating modes of a DP master, coded as the master-mode byte of the DP services.
enum class MasterMode : std::uint8_t {
    Offline = 0x00,
    Stop = 0x40,
    Clear = 0x80,
    Operate = 0xC0,
};

// The mode a master-mode byte names; none for any other byte.
std::optional<MasterMode> masterModeFromCode(std::uint8_t code);

// Station kinds as the FDL status of a live-list entry codes them.
enum class StationKind : std::uint8_t {
    PassiveSlave = 0x00,
    MasterNotReady = 0x10,
    MasterReadyForRing = 0x20,
    MasterInRing = 0x30,
};

struct LiveListEntry {
    std::uint8_t address = 0;
    StationKind kind = StationKind::PassiveSlave;
    bool operator==(const LiveListEntry&) const = default;
};

enum class TimingMode : std::uint8_t {
    RealTime, // a thread of the line runs the bus cycles at the pace of a real line
    Fast,     // no thread: every output write runs one cycle at once
};

enum class LineResult : std::uint8_t {
    Ok,
    InvalidAddress,      // not a station address, or the master's own address
    AddressInUse,        // another station already answers at that address
    InvalidParameterSet, // a bus or slave parameter set that does not parse
    NoBusParameters,     // the master has no bus parameters yet
    NotConfigured,       // no slave parameter set is loaded for that address
    OutOfRange,          // offset and length reach beyond the slave's process data
    NoStation,           // nothing is attached at that address
    NotInFastMode,       // only a line in fast mode lets a test run cycles by hand
};

std::string_view describe(LineResult result);

// Standard slave diagnosis: station status 1 to 3, master address, identification number.
using SlaveDiagnosis = std::array<std::uint8_t, 6>;

namespace diag {
// Station status 1
inline constexpr std::uint8_t kStationNonExistent = 0x01;
inline constexpr std::uint8_t kStationNotReady = 0x02;
inline constexpr std::uint8_t kCfgFault = 0x04;
inline constexpr std::uint8_t kExtDiag = 0x08;
inline constexpr std::uint8_t kNotSupported = 0x10;
inline constexpr std::uint8_t kInvalidSlaveResponse = 0x20;
inline constexpr std::uint8_t kPrmFault = 0x40;
inline constexpr std::uint8_t kMasterLock = 0x80;
// Station status 2
inline constexpr std::uint8_t kPrmReq = 0x01;
inline constexpr std::uint8_t kStatDiag = 0x02;
inline constexpr std::uint8_t kAlwaysOne = 0x04;
inline constexpr std::uint8_t kWatchdogOn = 0x08;
inline constexpr std::uint8_t kFreezeMode = 0x10;
inline constexpr std::uint8_t kSyncMode = 0x20;
inline constexpr std::uint8_t kDeactivated = 0x80;
// Master address byte of a slave no master has parameterised.
inline constexpr std::uint8_t kNoMaster = 0xFF;
} // namespace diag

// One bit per station that took part in data exchange in the last cycle: station n is bit
// n % 8 of byte n / 8.
using DataTransferList = std::array<std::uint8_t, 16>;

// The master's own state, as a master diagnosis reports it.
struct MasterStatus {
    MasterMode mode = MasterMode::Offline;
    bool busParametersLoaded = false;
    bool online = false;      // in the token ring: bus parameters loaded and not offline
    bool slavesLost = false;  // a slave left data exchange and has not been started again
    std::uint8_t address = 0; // the master's own station address
};

struct IoLengths {
    std::size_t inputs = 0;  // slave to master
    std::size_t outputs = 0; // master to slave
    bool operator==(const IoLengths&) const = default;
};

// Result of reading a slave's input image.
struct InputRead {
    LineResult result = LineResult::Ok;
    std::size_t copied = 0;      // bytes copied into the caller's buffer
    std::size_t imageLength = 0; // the slave's input length from its configuration
    bool dataExchange = false;   // the slave took part in data exchange in the last cycle
    bool fresh = false;          // a cycle completed between the request and the read
};

} // namespace vline
