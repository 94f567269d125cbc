#include "TProfiSofting.h"

#include "DpParameterSets.h"
#include "ScanGrid.h"
#include "UiEvents.h"

#include <chrono>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kServiceSetConfiguration = 0x1B;
constexpr int kServiceLiveList = 0x1A;
constexpr int kServiceMasterSetUp = 0xC1;
constexpr int kServiceSetMode = 0xC2;
constexpr int kServiceLoadParameters = 0xE1;
constexpr int kServiceIdentify = 0x03;
constexpr int kServiceIoOffsets = 0xE8;

constexpr int kModeStop = 0x40;
constexpr int kModeClear = 0x80;
constexpr int kModeOperate = 0xC0;

constexpr int kMasterStation = 127;
constexpr int kConfirmationPollMs = 10;
constexpr int kIdentAttempts = 101;
constexpr int kDataTransferTries = 11;
constexpr int kLiveListSettleMs = 100;

// Appends a 16-bit value in the host's byte order, as the card expects in its request headers.
void PutHostWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    std::uint8_t raw[2];
    std::memcpy(raw, &value, sizeof raw);
    bytes.insert(bytes.end(), raw, raw + 2);
}

std::uint16_t HostWord(const std::uint8_t* bytes) {
    std::uint16_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::vector<std::uint8_t> SetConfigurationRequest() {
    std::vector<std::uint8_t> data{0x00, 0xFF, 0x00, 0x00};
    PutHostWord(data, 12);
    PutHostWord(data, 0x0100);
    data.insert(data.end(), 22, 0x00);
    data.insert(data.end(), {0x20, 0x20, 0x20, 0x20});
    PutHostWord(data, 0x0040);
    PutHostWord(data, 0x0080);
    PutHostWord(data, 0x0080);
    return data;
}

std::vector<std::uint8_t> MasterSetUpRequest() {
    static constexpr char kName[] = "12345678901234567890123456789012";
    static constexpr std::uint8_t kTail[] = {0x00, 0x03, 0x00, 0xE0, 0xFF};
    std::vector<std::uint8_t> data;
    data.reserve(2 + 32 + sizeof(kTail));
    data.assign(2, 0x00);
    data.insert(data.end(), kName, kName + 32);
    data.insert(data.end(), std::begin(kTail), std::end(kTail));
    return data;
}

// The header the card expects before a parameter set: its length, 0, the station, 0.
template <std::size_t N>
std::vector<std::uint8_t> LoadParametersRequest(int station,
                                                const std::array<std::uint8_t, N>& set) {
    std::vector<std::uint8_t> data;
    PutHostWord(data, static_cast<std::uint16_t>(N));
    data.push_back(0x00);
    data.push_back(static_cast<std::uint8_t>(station));
    PutHostWord(data, 0x0000);
    data.insert(data.end(), set.begin(), set.end());
    return data;
}

} // namespace

TProfiSofting::TProfiSofting(const PapiFunctions* functions)
    : InterfaceAdapter(InterfaceFamily::Softing), api_(functions) {}

TProfiSofting::~TProfiSofting() {
    CloseInterface();
}

int TProfiSofting::OpenInterface() {
    if (!api_) {
        const PapiLibrary::Loaded loaded = PapiLibrary::load();
        if (!loaded.functions) {
            showMessage(loaded.error);
            return kPapiLibraryMissing;
        }
        api_ = loaded.functions;
    }
    const int initResult = api_->init(0, 0, 0);
    if (initResult != PAPI_OK) {
        return initResult;
    }
    holdsCard_ = true;

    const QString failed = QStringLiteral("error: FmbSetConfiguration.req failed \n");
    int result = sendRequest(PAPI_LAYER_FMB, kServiceSetConfiguration, SetConfigurationRequest());
    if (result != PAPI_OK) {
        showMessage(failed);
        return result;
    }
    if (const int waited = waitForConfirmation(); waited != PAPI_OK) {
        return waited;
    }
    if (!applyBaudRateTiming()) {
        return kBaudRateNotAllowed;
    }
    result = sendRequest(PAPI_LAYER_DP, kServiceMasterSetUp, MasterSetUpRequest());
    if (result != PAPI_OK) {
        showMessage(failed);
        return result;
    }
    return waitForConfirmation();
}

int TProfiSofting::OpenSlave(int slaveAddress) {
    setSlaveAddress(slaveAddress);
    const int busResult = loadBusParameters();
    const int slaveResult = busResult == kBusParametersLoaded ? loadSlaveParameters() : busResult;
    setMasterMode(kModeStop);
    setMasterMode(kModeClear);
    setMasterMode(kModeOperate);
    return slaveResult;
}

int TProfiSofting::ReadIdentNumber(int slaveAddress) {
    if (!api_) {
        return 0;
    }
    int ident = 0;
    const std::uint8_t station[] = {static_cast<std::uint8_t>(slaveAddress)};
    for (int attempt = 0; attempt < kIdentAttempts && ident == 0; ++attempt) {
        const int result = sendRequest(PAPI_LAYER_DP, kServiceIdentify, station);
        if (result != PAPI_OK) {
            showMessage(
                QStringLiteral("error: Identify.req failed \nFehlercode (Result):%1").arg(result));
            return ident;
        }
        if (waitForConfirmation() != PAPI_OK) {
            return ident;
        }
        const PAPI_SERVICE_DESCRIPTION& block = confirmation_.block;
        if (block.layer == PAPI_LAYER_DP_IDENTIFY && block.service == kServiceIdentify &&
            block.primitive == PAPI_PRIMITIVE_CONFIRMATION && block.result == 0 &&
            HostWord(confirmation_.data.data()) == 0) {
            ident = confirmation_.data[10] * 256 + confirmation_.data[11];
        }
    }
    return ident;
}

int TProfiSofting::CloseInterface() {
    if (!holdsCard_) {
        return 0;
    }
    holdsCard_ = false;
    return api_->end();
}

void TProfiSofting::ScanBus(ScanGrid& grid) {
    if (!api_) {
        return;
    }
    loadBusParameters();
    setMasterMode(kModeClear);
    setMasterMode(kModeStop);
    SleepMilliseconds(kLiveListSettleMs);

    const QString failed = QStringLiteral("error: GetLiveList.req failed \n");
    if (sendRequest(PAPI_LAYER_FMB, kServiceLiveList) != PAPI_OK) {
        showMessage(failed);
        return;
    }
    if (waitForConfirmation() != PAPI_OK) {
        showMessage(failed);
        return;
    }
    const PAPI_SERVICE_DESCRIPTION& block = confirmation_.block;
    if (block.service != kServiceLiveList || block.primitive != PAPI_PRIMITIVE_CONFIRMATION) {
        return;
    }
    if (block.result != 0) {
        showErrorBox(
            QStringLiteral("Error: LoadSlavePar.req failed \n Error#: %1").arg(block.result));
        return;
    }
    const auto& data = confirmation_.data;
    const int stations = data[1];
    grid.setRowCount(stations + 1);
    for (int entry = stations - 1; entry >= 0; --entry) {
        const int address = data[2 + 2 * entry];
        const int status = data[259 + 2 * entry];
        const char* key = status == 0 ? "LLSlave" : status == 3 ? "LLMaster" : "LLunknown";
        grid.setCellText(0, entry + 1, liveListEntry(key, address));
    }
}

int TProfiSofting::SendOutput(std::span<const std::uint8_t> block) {
    beginTransfer();
    if (!api_) {
        return lastResult_ = kPapiLibraryMissing;
    }
    getIoOffsets();
    // The card takes as many bytes as the slave's output length says; the caller's block may be
    // shorter (PPO1), so the card reads from a buffer large enough for any length.
    std::array<std::uint8_t, 256> output{};
    std::copy_n(block.begin(), std::min(block.size(), output.size()), output.begin());
    int result = PAPI_OK;
    for (int attempt = 0; attempt < kDataTransferTries; ++attempt) {
        result = api_->setData(PAPI_AREA_DP_IMAGE, outputOffset_, outputLength_, output.data());
        if (result == PAPI_OK) {
            break;
        }
    }
    return lastResult_ = result;
}

int TProfiSofting::ReceiveInput(PPO2& answer) {
    beginTransfer();
    if (!api_) {
        return lastResult_ = kPapiLibraryMissing;
    }
    getIoOffsets();
    std::array<std::uint8_t, 256> input{};
    int result = PAPI_OK;
    for (int attempt = 0; attempt < kDataTransferTries; ++attempt) {
        std::uint8_t length = inputLength_;
        result = api_->getData(PAPI_AREA_DP_IMAGE, inputOffset_, &length, input.data());
        if (result == PAPI_OK) {
            break;
        }
    }
    if (result == PAPI_OK) {
        answer = ParseTelegram(input, TelegramType::PPO2);
    }
    return lastResult_ = result;
}

int TProfiSofting::sendRequest(int layer, int service, std::span<const std::uint8_t> data) {
    PAPI_SERVICE_DESCRIPTION block{};
    block.layer = static_cast<unsigned char>(layer);
    block.service = static_cast<unsigned char>(service);
    block.primitive = PAPI_PRIMITIVE_REQUEST;
    return api_->sendRequest(&block, data.empty() ? nullptr : data.data(),
                             static_cast<unsigned short>(data.size()), 0);
}

int TProfiSofting::waitForConfirmation() {
    const auto deadline = std::chrono::steady_clock::now() + kCardAnswerLimit;
    for (;;) {
        confirmation_ = Confirmation{};
        SleepMilliseconds(kConfirmationPollMs);
        unsigned short length = PAPI_MAX_DATA;
        const int received =
            api_->receiveConfirmation(&confirmation_.block, confirmation_.data.data(), &length);
        if (received != 0 && confirmation_.block.primitive != PAPI_PRIMITIVE_INDICATION) {
            return PAPI_OK;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            confirmation_ = Confirmation{};
            cardWaitRanOut();
            return kNoConfirmation;
        }
    }
}

int TProfiSofting::loadBusParameters() {
    if (!api_) {
        return kPapiLibraryMissing;
    }
    const int result = sendRequest(
        PAPI_LAYER_DP, kServiceLoadParameters,
        LoadParametersRequest(kMasterStation,
                              MakeBusParameterSet(InterfaceFamily::Softing, baudRateCode())));
    if (result != PAPI_OK) {
        showMessage(QStringLiteral("error: LoadBusPar.req failed \n"));
        return result;
    }
    const int waited = waitForConfirmation();
    return waited == PAPI_OK ? kBusParametersLoaded : waited;
}

int TProfiSofting::loadSlaveParameters() {
    const int result =
        sendRequest(PAPI_LAYER_DP, kServiceLoadParameters,
                    LoadParametersRequest(slaveAddress(),
                                          MakeSlaveParameterSet(InterfaceFamily::Softing,
                                                                telegramType(), telegramType())));
    if (result != PAPI_OK) {
        showErrorBox(QStringLiteral("Error: LoadSlavePar.req failed \n Error#: %1").arg(result));
        return result;
    }
    return waitForConfirmation();
}

void TProfiSofting::setMasterMode(int mode) {
    if (!api_) {
        return;
    }
    const bool known = mode == kModeStop || mode == kModeClear || mode == kModeOperate;
    const std::uint8_t data[] = {0x00, 0x80, static_cast<std::uint8_t>(known ? mode : 0x00)};
    const int result = sendRequest(PAPI_LAYER_DP, kServiceSetMode, data);
    if (result != PAPI_OK) {
        showMessage(QStringLiteral("error: SetMode.req failed \nFehlercode#:%1").arg(result));
        return;
    }
    waitForConfirmation();
}

void TProfiSofting::getIoOffsets() {
    inputLength_ = 0;
    outputLength_ = 0;
    inputOffset_ = 0;
    outputOffset_ = 0;
    const std::uint8_t data[] = {6, static_cast<std::uint8_t>(slaveAddress())};
    const int result = sendRequest(PAPI_LAYER_DP, kServiceIoOffsets, data);
    if (result != PAPI_OK) {
        showErrorBox(QStringLiteral("Error: GetIoOffsets.req failed \n Error#: %1").arg(result));
        return;
    }
    if (waitForConfirmation() != PAPI_OK) {
        return;
    }
    const PAPI_SERVICE_DESCRIPTION& block = confirmation_.block;
    if (block.service == kServiceIoOffsets && block.primitive == PAPI_PRIMITIVE_CONFIRMATION &&
        block.result == 0) {
        inputOffset_ = HostWord(&confirmation_.data[6]);
        outputOffset_ = HostWord(&confirmation_.data[8]);
        inputLength_ = confirmation_.data[10];
        outputLength_ = confirmation_.data[11];
    }
}
