// The Softing interface card emulated on the program's virtual PROFIBUS line: requests become
// master services of the line, their outcomes confirmations; the process image maps every
// station's data at its own offset.

#include "PAPI.h"

#include "ConfigurationIdentifiers.h"
#include "EmbeddedLine.h"
#include "VirtualLine.h"

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr int kServiceLiveList = 0x1A;
constexpr int kServiceSetConfiguration = 0x1B;
constexpr int kServiceIdentify = 0x03;
constexpr int kServiceMasterSetUp = 0xC1;
constexpr int kServiceSetMode = 0xC2;
constexpr int kServiceLoadParameters = 0xE1;
constexpr int kServiceIoOffsets = 0xE8;

constexpr std::size_t kSetConfigurationLength = 40;
constexpr std::size_t kMasterSetUpLength = 39;
constexpr std::size_t kLoadHeaderLength = 6;
constexpr std::uint8_t kBusParameterStation = 127;
constexpr std::size_t kConfirmationLimit = 64;
// Each station's process data start at station * kStationImageSize in the image.
constexpr unsigned kStationImageSize = 256;
constexpr std::size_t kLiveListStatusOffset = 259;
constexpr std::chrono::milliseconds kFreshInputTimeout{500};

std::uint16_t HostWord(const std::uint8_t* bytes) {
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void PutHostWord(std::uint8_t* bytes, std::uint16_t value) {
    std::memcpy(bytes, &value, sizeof value);
}

struct Confirmation {
    PAPI_SERVICE_DESCRIPTION description{};
    std::vector<std::uint8_t> data;
};

// Live-list status of a station kind: passive 0, not ready 1, ready for the ring 2, in the ring 3.
std::uint8_t LiveListStatus(vline::StationKind kind) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(kind) >> 4);
}

class Card {
public:
    int init() {
        std::lock_guard lock(mutex_);
        if (handle_ != 0) {
            return PAPI_BUSY_INTERFACE;
        }
        handle_ = line().acquire("PAPI");
        if (handle_ == 0) {
            return PAPI_BUSY_INTERFACE;
        }
        // Like a DP master of the standard, this card starts a lost slave again by itself.
        line().setAutomaticRecovery(true);
        confirmations_.clear();
        return PAPI_OK;
    }

    int end() {
        std::lock_guard lock(mutex_);
        if (handle_ == 0) {
            return PAPI_NOT_INITIALISED;
        }
        line().setMode(vline::MasterMode::Offline);
        line().release(handle_);
        handle_ = 0;
        confirmations_.clear();
        return PAPI_OK;
    }

    int request(const PAPI_SERVICE_DESCRIPTION* description, const std::uint8_t* data,
                std::size_t length) {
        std::lock_guard lock(mutex_);
        if (handle_ == 0) {
            return PAPI_NOT_INITIALISED;
        }
        if (!description || (length > 0 && !data) ||
            description->primitive != PAPI_PRIMITIVE_REQUEST) {
            return PAPI_BAD_LENGTH;
        }
        if (confirmations_.size() >= kConfirmationLimit) {
            return PAPI_QUEUE_FULL;
        }
        const std::span<const std::uint8_t> bytes(data, length);
        Confirmation confirmation;
        confirmation.description = *description;
        confirmation.description.primitive = PAPI_PRIMITIVE_CONFIRMATION;
        const int accepted = serve(bytes, confirmation);
        if (accepted == PAPI_OK) {
            confirmations_.push_back(std::move(confirmation));
        }
        return accepted;
    }

    int receive(PAPI_SERVICE_DESCRIPTION* description, void* data, unsigned short* length) {
        std::lock_guard lock(mutex_);
        if (handle_ == 0) {
            return PAPI_NOT_INITIALISED;
        }
        if (confirmations_.empty()) {
            return 0;
        }
        if (!description || !length || (*length > 0 && !data)) {
            return PAPI_BAD_LENGTH;
        }
        Confirmation& next = confirmations_.front();
        *description = next.description;
        const std::size_t copied = std::min<std::size_t>(*length, next.data.size());
        if (copied > 0) {
            std::memcpy(data, next.data.data(), copied);
        }
        *length = static_cast<unsigned short>(copied);
        confirmations_.pop_front();
        return PAPI_RECEIVED;
    }

    int setData(unsigned char area, unsigned short offset, unsigned char length, const void* data) {
        vline::VirtualLine* target = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (handle_ == 0) {
                return PAPI_NOT_INITIALISED;
            }
            target = &line();
        }
        if (area != PAPI_AREA_DP_IMAGE || length == 0 || !data) {
            return PAPI_BAD_LENGTH;
        }
        return ResultOf(target->writeOutputs(
            static_cast<std::uint8_t>(offset / kStationImageSize),
            std::span(static_cast<const std::uint8_t*>(data), length), offset % kStationImageSize));
    }

    int getData(unsigned char area, unsigned short offset, unsigned char* length, void* data) {
        vline::VirtualLine* target = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (handle_ == 0) {
                return PAPI_NOT_INITIALISED;
            }
            target = &line();
        }
        if (area != PAPI_AREA_DP_IMAGE || !length || *length == 0 || !data) {
            return PAPI_BAD_LENGTH;
        }
        const auto station = static_cast<std::uint8_t>(offset / kStationImageSize);
        const std::size_t start = offset % kStationImageSize;
        std::array<std::uint8_t, kStationImageSize> image{};
        const vline::InputRead read = target->readFreshInputs(station, image, kFreshInputTimeout);
        if (read.result != vline::LineResult::Ok) {
            return ResultOf(read.result);
        }
        if (!read.dataExchange) {
            return PAPI_NO_DATA_EXCHANGE;
        }
        // Only the bytes copied into the image buffer may be handed out.
        if (start + *length > read.copied) {
            return PAPI_BAD_LENGTH;
        }
        std::memcpy(data, image.data() + start, *length);
        return PAPI_OK;
    }

private:
    static vline::VirtualLine& line() { return vdrive::EmbeddedLine::line(); }

    static int ResultOf(vline::LineResult result) {
        switch (result) {
        case vline::LineResult::Ok:
            return PAPI_OK;
        case vline::LineResult::OutOfRange:
            return PAPI_BAD_LENGTH;
        default:
            return PAPI_NOT_CONFIGURED;
        }
    }

    static short ConfirmationResult(vline::LineResult result) {
        return result == vline::LineResult::Ok ? short{0} : short{PAPI_RESULT_NEGATIVE};
    }

    // Carries out one request; PAPI_OK when the request was taken (its confirmation filled).
    int serve(std::span<const std::uint8_t> data, Confirmation& confirmation) {
        PAPI_SERVICE_DESCRIPTION& description = confirmation.description;
        const int layer = description.layer;
        const int service = description.service;
        if (layer == PAPI_LAYER_FMB && service == kServiceSetConfiguration) {
            return data.size() == kSetConfigurationLength ? PAPI_OK : PAPI_BAD_LENGTH;
        }
        if (layer == PAPI_LAYER_FMB && service == kServiceLiveList) {
            serveLiveList(confirmation);
            return PAPI_OK;
        }
        if (layer != PAPI_LAYER_DP) {
            return PAPI_UNKNOWN_SERVICE;
        }
        switch (service) {
        case kServiceMasterSetUp:
            return data.size() == kMasterSetUpLength ? PAPI_OK : PAPI_BAD_LENGTH;
        case kServiceLoadParameters:
            return serveLoadParameters(data, description);
        case kServiceSetMode:
            if (data.size() != 3) {
                return PAPI_BAD_LENGTH;
            }
            description.result = ConfirmationResult(line().setMode(ModeOf(data[2])));
            return PAPI_OK;
        case kServiceIdentify:
            if (data.size() != 1) {
                return PAPI_BAD_LENGTH;
            }
            serveIdentify(data[0], confirmation);
            return PAPI_OK;
        case kServiceIoOffsets:
            if (data.size() != 2) {
                return PAPI_BAD_LENGTH;
            }
            serveIoOffsets(data[1], confirmation);
            return PAPI_OK;
        default:
            return PAPI_UNKNOWN_SERVICE;
        }
    }

    static vline::MasterMode ModeOf(std::uint8_t mode) {
        switch (mode) {
        case 0x40:
            return vline::MasterMode::Stop;
        case 0x80:
            return vline::MasterMode::Clear;
        case 0xC0:
            return vline::MasterMode::Operate;
        default:
            return vline::MasterMode::Offline;
        }
    }

    int serveLoadParameters(std::span<const std::uint8_t> data,
                            PAPI_SERVICE_DESCRIPTION& description) {
        if (data.size() < kLoadHeaderLength ||
            data.size() != kLoadHeaderLength + HostWord(data.data())) {
            return PAPI_BAD_LENGTH;
        }
        const std::uint8_t station = data[3];
        const auto set = data.subspan(kLoadHeaderLength);
        description.result = ConfirmationResult(station == kBusParameterStation
                                                    ? line().loadBusParameters(set)
                                                    : line().loadSlaveParameters(station, set));
        return PAPI_OK;
    }

    void serveIdentify(std::uint8_t station, Confirmation& confirmation) {
        confirmation.description.layer = PAPI_LAYER_DP_IDENTIFY;
        confirmation.data.assign(12, 0);
        const vline::SlaveDiagnosis diagnosis =
            station <= vline::kHighestStationAddress
                ? line().slaveDiagnosis(station)
                : vline::SlaveDiagnosis{vline::diag::kStationNonExistent};
        if (diagnosis[0] & vline::diag::kStationNonExistent) {
            confirmation.description.result = PAPI_RESULT_NO_ANSWER;
            PutHostWord(confirmation.data.data(), 1);
            return;
        }
        confirmation.data[10] = diagnosis[4];
        confirmation.data[11] = diagnosis[5];
    }

    void serveIoOffsets(std::uint8_t station, Confirmation& confirmation) {
        // The confirmation carries each length in one byte.
        static_assert(vline::ConfigurationIdentifiers::kMaxDataBytes <= 0xFF);
        confirmation.data.assign(12, 0);
        const std::optional<vline::IoLengths> lengths = line().ioLengths(station);
        if (!lengths) {
            confirmation.description.result = PAPI_RESULT_NEGATIVE;
            return;
        }
        const auto offset = static_cast<std::uint16_t>(station * kStationImageSize);
        PutHostWord(&confirmation.data[6], offset);
        PutHostWord(&confirmation.data[8], offset);
        confirmation.data[10] = static_cast<std::uint8_t>(lengths->inputs);
        confirmation.data[11] = static_cast<std::uint8_t>(lengths->outputs);
    }

    void serveLiveList(Confirmation& confirmation) {
        confirmation.data.assign(PAPI_MAX_DATA, 0);
        const std::vector<vline::LiveListEntry> stations = line().liveList();
        if (stations.empty()) {
            confirmation.description.result = PAPI_RESULT_NEGATIVE; // not in the token ring
            return;
        }
        const std::size_t count = std::min<std::size_t>(stations.size(), 127);
        confirmation.data[1] = static_cast<std::uint8_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            confirmation.data[2 + 2 * i] = stations[i].address;
            confirmation.data[kLiveListStatusOffset + 2 * i] = LiveListStatus(stations[i].kind);
        }
    }

    std::mutex mutex_;
    std::uint64_t handle_ = 0;
    std::deque<Confirmation> confirmations_;
};

Card& TheCard() {
    static Card card;
    return card;
}

} // namespace

extern "C" {

int profi_init(unsigned short, unsigned short, unsigned short) {
    return TheCard().init();
}

int profi_end(void) {
    return TheCard().end();
}

int profi_snd_req_res(const PAPI_SERVICE_DESCRIPTION* description, const void* data,
                      unsigned short dataLength, int reserved) {
    if (reserved != 0) {
        return PAPI_BAD_LENGTH;
    }
    return TheCard().request(description, static_cast<const std::uint8_t*>(data), dataLength);
}

int profi_rcv_con_ind(PAPI_SERVICE_DESCRIPTION* description, void* data,
                      unsigned short* dataLength) {
    return TheCard().receive(description, data, dataLength);
}

int profi_set_data(unsigned char area, unsigned short offset, unsigned char length,
                   const void* data) {
    return TheCard().setData(area, offset, length, data);
}

int profi_get_data(unsigned char area, unsigned short offset, unsigned char* length, void* data) {
    return TheCard().getData(area, offset, length, data);
}
}
