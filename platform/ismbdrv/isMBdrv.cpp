// The ifak interface card emulated on the program's virtual PROFIBUS line: device 0, channel 0
// is the DP master of the line; commands become master services, their outcomes reports.

#include "isMBdrv.h"

#include "EmbeddedLine.h"
#include "VirtualLine.h"

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

using Report = std::array<unsigned char, ISMB_REPORT_SIZE>;

constexpr int kCommandHeaderLength = 8;
constexpr unsigned char kPositiveReport = 0xC0;
constexpr unsigned char kNegativeReport = 0x80;
// Reports nobody fetches are dropped oldest first beyond this many.
constexpr std::size_t kReportQueueLimit = 64;
// How long a reader waits for the next bus cycle before it takes the image as it stands.
constexpr std::chrono::milliseconds kFreshInputTimeout{500};

class Card {
public:
    int open(const unsigned char* records, unsigned int mask, unsigned char* results) {
        std::lock_guard lock(mutex_);
        std::memset(results, 0, ISMB_DEVICE_COUNT);
        int failure = ISMB_OK;
        for (int device = 0; device < ISMB_DEVICE_COUNT; ++device) {
            if ((mask & (1u << device)) == 0) {
                continue;
            }
            const unsigned char* record = records + device * ISMB_DEVICE_RECORD_SIZE;
            int result = ISMB_OK;
            if (device != 0 || record[12] != ISMB_CHANNEL_TYPE_DP_MASTER) {
                result = ISMB_OPEN_FAILED; // the card has one channel: the DP master
            } else if (handle_ != 0 || (handle_ = line().acquire("isMBdrv")) == 0) {
                result = ISMB_BUSY_INTERFACE;
            } else {
                // This card leaves restarting lost slaves to the program (master restart).
                line().setAutomaticRecovery(false);
                reports_.clear();
            }
            results[device] = static_cast<unsigned char>(result);
            if (failure == ISMB_OK) {
                failure = result;
            }
        }
        return failure;
    }

    int reset(int device, int channel) {
        std::lock_guard lock(mutex_);
        if (const int fault = checkOpen(device, channel)) {
            return fault;
        }
        line().setMode(vline::MasterMode::Offline);
        line().setAutomaticRecovery(true);
        line().release(handle_);
        handle_ = 0;
        reports_.clear();
        return ISMB_OK;
    }

    int command(int device, int channel, const unsigned char* block, int length) {
        std::lock_guard lock(mutex_);
        if (const int fault = checkOpen(device, channel)) {
            return fault;
        }
        if (!block || length < kCommandHeaderLength || length < kCommandHeaderLength + block[7]) {
            return ISMB_BAD_LENGTH;
        }
        const unsigned char code = block[0];
        const unsigned char station = block[3];
        const std::span<const std::uint8_t> data(block + kCommandHeaderLength, block[7]);
        switch (code) {
        case ISMB_CMD_READ_DIAGNOSIS:
            queueDiagnosis(station);
            return ISMB_OK;
        case ISMB_CMD_LOAD_BUS_PARAMETERS:
            return confirm(code, line().loadBusParameters(data));
        case ISMB_CMD_LOAD_SLAVE_PARAMETERS:
            return confirm(code, line().loadSlaveParameters(station, data));
        case ISMB_CMD_SET_MODE:
            if (station != ISMB_MODE_STOP && station != ISMB_MODE_CLEAR &&
                station != ISMB_MODE_OPERATE) {
                return ISMB_GENERIC_ERROR;
            }
            return confirm(code, line().setMode(static_cast<vline::MasterMode>(station)));
        case ISMB_CMD_READ_LIVE_LIST:
            queueLiveList();
            return ISMB_OK;
        default:
            return ISMB_GENERIC_ERROR;
        }
    }

    int takeReport(int device, int channel, unsigned char* report, int size) {
        std::lock_guard lock(mutex_);
        if (const int fault = checkOpen(device, channel)) {
            return fault;
        }
        if (!report || size < ISMB_REPORT_SIZE) {
            return ISMB_BAD_LENGTH;
        }
        if (reports_.empty()) {
            return ISMB_NO_REPORT;
        }
        std::memcpy(report, reports_.front().data(), ISMB_REPORT_SIZE);
        reports_.pop_front();
        return ISMB_OK;
    }

    int writeOutputs(int device, int channel, const unsigned char* data, int offset, int length,
                     int slave) {
        vline::VirtualLine* target = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (const int fault = checkOpen(device, channel)) {
                return fault;
            }
            target = &line();
        }
        if (!data || offset < 0 || length <= 0) {
            return ISMB_BAD_LENGTH;
        }
        if (!validStation(slave)) {
            return ISMB_SLAVE_NOT_FOUND;
        }
        return ResultOf(target->writeOutputs(static_cast<std::uint8_t>(slave),
                                             std::span(data, static_cast<std::size_t>(length)),
                                             static_cast<std::size_t>(offset)));
    }

    int readInputs(int device, int channel, unsigned char* buffer, int bufferSize, int length,
                   int slave) {
        vline::VirtualLine* target = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (const int fault = checkOpen(device, channel)) {
                return fault;
            }
            target = &line();
        }
        if (!buffer || length <= 0 || length > bufferSize) {
            return ISMB_BAD_LENGTH;
        }
        if (!validStation(slave)) {
            return ISMB_SLAVE_NOT_FOUND;
        }
        // Waiting for the cycle happens outside the card's lock, so the other threads of the
        // program keep their access to the card meanwhile.
        const vline::InputRead read = target->readFreshInputs(
            static_cast<std::uint8_t>(slave), std::span(buffer, static_cast<std::size_t>(length)),
            kFreshInputTimeout);
        return ResultOf(read.result);
    }

    int transferList(int device, int channel, unsigned char* list) {
        std::lock_guard lock(mutex_);
        if (const int fault = checkOpen(device, channel)) {
            return fault;
        }
        if (!list) {
            return ISMB_BAD_LENGTH;
        }
        const vline::DataTransferList transfers = line().dataTransferList();
        std::memcpy(list, transfers.data(), transfers.size());
        return ISMB_OK;
    }

    int online(int device, int channel, unsigned char* flag) {
        std::lock_guard lock(mutex_);
        if (const int fault = checkOpen(device, channel)) {
            return fault;
        }
        if (!flag) {
            return ISMB_BAD_LENGTH;
        }
        *flag = line().masterStatus().online ? 1 : 0;
        return ISMB_OK;
    }

private:
    static vline::VirtualLine& line() { return vdrive::EmbeddedLine::line(); }

    static bool validStation(int address) {
        return address >= 0 && address <= vline::kHighestStationAddress;
    }

    static int ResultOf(vline::LineResult result) {
        switch (result) {
        case vline::LineResult::Ok:
            return ISMB_OK;
        case vline::LineResult::InvalidAddress:
        case vline::LineResult::NoStation:
            return ISMB_SLAVE_NOT_FOUND;
        case vline::LineResult::InvalidParameterSet:
            return ISMB_ILLEGAL_CONFIG;
        case vline::LineResult::NoBusParameters:
            return ISMB_FDL_LOAD_FAILED;
        case vline::LineResult::NotConfigured:
            return ISMB_SLAVE_NOT_OPEN;
        case vline::LineResult::OutOfRange:
            return ISMB_BAD_LENGTH;
        default:
            return ISMB_GENERIC_ERROR;
        }
    }

    int checkOpen(int device, int channel) const {
        if (device != 0 || channel != 0 || handle_ == 0) {
            return ISMB_NOT_OPEN;
        }
        return ISMB_OK;
    }

    // A command the line took is answered by its positive report; one it refused by its error
    // number, without a report.
    int confirm(unsigned char code, vline::LineResult result) {
        const int error = ResultOf(result);
        if (error == ISMB_OK) {
            Report report{};
            report[0] = kPositiveReport + code;
            queue(report);
        }
        return error;
    }

    void queueDiagnosis(unsigned char station) {
        Report report{};
        report[3] = station;
        if (station == ISMB_MASTER_STATION) {
            report[0] = kPositiveReport + ISMB_CMD_READ_DIAGNOSIS;
            report[5] = line().masterStatus().slavesLost ? 1 : 0;
        } else {
            const vline::SlaveDiagnosis diagnosis =
                validStation(station) ? line().slaveDiagnosis(station)
                                      : vline::SlaveDiagnosis{vline::diag::kStationNonExistent};
            if (diagnosis[0] & vline::diag::kStationNonExistent) {
                report[0] = kNegativeReport + ISMB_CMD_READ_DIAGNOSIS;
                report[1] = ISMB_SLAVE_NOT_FOUND;
            } else {
                report[0] = kPositiveReport + ISMB_CMD_READ_DIAGNOSIS;
                std::memcpy(report.data() + 8, diagnosis.data(), diagnosis.size());
            }
        }
        queue(report);
    }

    void queueLiveList() {
        Report report{};
        report[0] = kPositiveReport + ISMB_CMD_READ_LIVE_LIST;
        const std::vector<vline::LiveListEntry> stations = line().liveList();
        if (stations.empty()) {
            report[1] = 1; // the master is not in the token ring
        } else {
            // The length byte counts itself and two bytes per station.
            const std::size_t count = std::min<std::size_t>(stations.size(), 127);
            report[1] = static_cast<unsigned char>(1 + 2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                report[2 + 2 * i] = stations[i].address;
                report[3 + 2 * i] = static_cast<unsigned char>(stations[i].kind);
            }
        }
        queue(report);
    }

    void queue(const Report& report) {
        if (reports_.size() >= kReportQueueLimit) {
            reports_.pop_front();
        }
        reports_.push_back(report);
    }

    std::mutex mutex_;
    std::uint64_t handle_ = 0;
    std::deque<Report> reports_;
};

Card& TheCard() {
    static Card card;
    return card;
}

} // namespace

extern "C" {

int InitDll(const unsigned char* deviceRecords, unsigned int deviceMask, unsigned char* results,
            void* reserved) {
    if (!deviceRecords || !results || reserved) {
        return ISMB_GENERIC_ERROR;
    }
    return TheCard().open(deviceRecords, deviceMask, results);
}

int ResetDevice(int device, int channel) {
    return TheCard().reset(device, channel);
}

int DPEM_WriteCommand(int device, int channel, const unsigned char* block, int blockLength) {
    return TheCard().command(device, channel, block, blockLength);
}

int DPEM_GetReport(int device, int channel, unsigned char* report, int reportSize) {
    return TheCard().takeReport(device, channel, report, reportSize);
}

int DPEM_WriteOutputData(int device, int channel, const unsigned char* data, int offset, int length,
                         int slaveAddress) {
    return TheCard().writeOutputs(device, channel, data, offset, length, slaveAddress);
}

int DPEM_ReadInputData(int device, int channel, unsigned char* buffer, int bufferSize, int length,
                       int slaveAddress) {
    return TheCard().readInputs(device, channel, buffer, bufferSize, length, slaveAddress);
}

int DPEM_ReadDataTransferList(int device, int channel, unsigned char* list) {
    return TheCard().transferList(device, channel, list);
}

int DPEM_StationOnline(int device, int channel, unsigned char* online) {
    return TheCard().online(device, channel, online);
}
}
