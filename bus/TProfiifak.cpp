#include "TProfiifak.h"

#include "DpParameterSets.h"
#include "ScanGrid.h"
#include "UiEvents.h"
#include "isMBdrv.h"

#include <chrono>
#include <vector>

namespace {

constexpr int kDevice = 0;
constexpr int kChannel = 0;
constexpr int kCommandHeaderLength = 8;
constexpr int kReportPollMs = 100;
constexpr int kIdentPollMs = 10;
constexpr int kIdentAttempts = 101;
constexpr int kWatchdogMs = 1000;

constexpr std::uint8_t kPositiveReport = 0xC0;

} // namespace

TProfiifak::TProfiifak(const IsMBdrvFunctions& driver)
    : InterfaceAdapter(InterfaceFamily::Ifak), driver_(driver) {}

TProfiifak::~TProfiifak() {
    CloseInterface();
}

int TProfiifak::OpenInterface() {
    configurationType_ = telegramType();

    std::array<unsigned char, ISMB_DEVICE_COUNT * ISMB_DEVICE_RECORD_SIZE> devices{};
    devices[12] = ISMB_CHANNEL_TYPE_DP_MASTER;
    devices[14] = kWatchdogMs & 0xFF;
    devices[15] = kWatchdogMs >> 8;
    std::array<unsigned char, ISMB_DEVICE_COUNT> results{};
    const int initResult = driver_.initDll(devices.data(), 1u, results.data(), nullptr);
    if (initResult != ISMB_OK) {
        // The device's result byte names the fault; a library that reports a failure without
        // one must not look like success.
        return results[0] != 0 ? results[0] : initResult;
    }
    holdsCard_ = true;

    if (!applyBaudRateTiming()) {
        return kBaudRateNotAllowed;
    }
    return 0;
}

int TProfiifak::OpenSlave(int slaveAddress) {
    setSlaveAddress(slaveAddress);

    const BusParameterSet busSet = MakeBusParameterSet(InterfaceFamily::Ifak, baudRateCode());
    int result = command(ISMB_CMD_LOAD_BUS_PARAMETERS, 0, busSet, kReportPollMs);
    setMasterMode(ISMB_MODE_STOP);
    if (result == ISMB_OK) {
        command(ISMB_CMD_LOAD_SLAVE_PARAMETERS, slaveAddress, kEmptySlaveParameterSet,
                kReportPollMs);
        const SlaveParameterSet slaveSet =
            MakeSlaveParameterSet(InterfaceFamily::Ifak, configurationType_, telegramType());
        result = command(ISMB_CMD_LOAD_SLAVE_PARAMETERS, slaveAddress, slaveSet, kReportPollMs);
    }
    setMasterMode(ISMB_MODE_CLEAR);
    setMasterMode(ISMB_MODE_OPERATE);
    return result;
}

int TProfiifak::ReadIdentNumber(int slaveAddress) {
    int ident = 0;
    for (int attempt = 0; attempt < kIdentAttempts && ident == 0; ++attempt) {
        const int result = command(ISMB_CMD_READ_DIAGNOSIS, slaveAddress, {}, kIdentPollMs);
        if (result == ISMB_NORESULT) {
            break; // the card stopped answering; more attempts would only wait longer
        }
        SleepMilliseconds(kIdentPollMs);
        if (result == ISMB_OK && report_[0] == kPositiveReport + ISMB_CMD_READ_DIAGNOSIS) {
            ident = report_[12] * 256 + report_[13];
        }
    }
    return ident;
}

int TProfiifak::CloseInterface() {
    if (!holdsCard_) {
        return 0;
    }
    holdsCard_ = false;
    return driver_.resetDevice(kDevice, kChannel);
}

void TProfiifak::ScanBus(ScanGrid& grid) {
    const BusParameterSet busSet = MakeBusParameterSet(InterfaceFamily::Ifak, baudRateCode());
    command(ISMB_CMD_LOAD_BUS_PARAMETERS, 0, busSet, kReportPollMs);
    setMasterMode(ISMB_MODE_CLEAR);
    setMasterMode(ISMB_MODE_STOP);
    SleepMilliseconds(kReportPollMs);

    const auto deadline = std::chrono::steady_clock::now() + kCardAnswerLimit;
    unsigned char online = 0;
    do {
        SleepMilliseconds(kReportPollMs);
        driver_.stationOnline(kDevice, kChannel, &online);
    } while (online == 0 && std::chrono::steady_clock::now() < deadline);
    if (online == 0) {
        showMessage(QStringLiteral("error: master is not in token ring\n"));
        return;
    }

    if (command(ISMB_CMD_READ_LIVE_LIST, 0, {}, kReportPollMs) != ISMB_OK ||
        report_[0] != kPositiveReport + ISMB_CMD_READ_LIVE_LIST) {
        return;
    }
    const int length = report_[1];
    if (length < 3) {
        showMessage(length == 1 ? QStringLiteral("error: master is not in token ring\n")
                                : QStringLiteral("error: GetLiveList.req failed\n"));
        return;
    }
    const int entries = (length - 1) / 2;
    grid.setRowCount(entries + 1);
    for (int entry = entries - 1; entry >= 0; --entry) {
        const int address = report_[2 + 2 * entry];
        const int status = report_[3 + 2 * entry];
        const char* key = status == 0x00 ? "LLSlave" : status == 0x30 ? "LLMaster" : "LLunknown";
        grid.setCellText(0, entry + 1, liveListEntry(key, address));
    }
}

int TProfiifak::SendOutput(std::span<const std::uint8_t> block) {
    beginTransfer();
    lastResult_ = driver_.writeOutputData(kDevice, kChannel, block.data(), 0,
                                          static_cast<int>(block.size()), slaveAddress());
    return lastResult_;
}

int TProfiifak::ReceiveInput(PPO2& answer) {
    beginTransfer();
    std::array<std::uint8_t, kMaxTelegramBytes> input{};
    lastResult_ =
        driver_.readInputData(kDevice, kChannel, input.data(), static_cast<int>(input.size()),
                              TelegramByteCount(telegramType()), slaveAddress());
    std::array<std::uint8_t, 16> transferList{};
    driver_.readDataTransferList(kDevice, kChannel, transferList.data());
    driver_.getReport(kDevice, kChannel, report_.data(), kReportSize);

    if (inDataExchange(transferList)) {
        answer = ParseTelegram(input, telegramType());
    } else {
        restartMasterIfSlavesLost();
    }
    return lastResult_;
}

int TProfiifak::writeCommand(int code, int station, std::span<const std::uint8_t> data) {
    std::vector<unsigned char> block(kCommandHeaderLength + data.size(), 0);
    block[0] = static_cast<unsigned char>(code);
    block[3] = static_cast<unsigned char>(station);
    block[7] = static_cast<unsigned char>(data.size());
    std::copy(data.begin(), data.end(), block.begin() + kCommandHeaderLength);
    return driver_.writeCommand(kDevice, kChannel, block.data(), static_cast<int>(block.size()));
}

int TProfiifak::command(int code, int station, std::span<const std::uint8_t> data, int pollMs) {
    const int result = writeCommand(code, station, data);
    if (result != ISMB_OK) {
        return result;
    }
    return waitForReport(pollMs);
}

int TProfiifak::waitForReport(int pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + kCardAnswerLimit;
    report_.fill(0);
    while (driver_.getReport(kDevice, kChannel, report_.data(), kReportSize) == ISMB_NO_REPORT) {
        if (std::chrono::steady_clock::now() >= deadline) {
            cardWaitRanOut();
            return ISMB_NORESULT;
        }
        SleepMilliseconds(pollMs);
    }
    return ISMB_OK;
}

void TProfiifak::setMasterMode(int mode) {
    command(ISMB_CMD_SET_MODE, mode, {}, kReportPollMs);
}

void TProfiifak::restartMasterIfSlavesLost() {
    if (command(ISMB_CMD_READ_DIAGNOSIS, ISMB_MASTER_STATION, {}, kReportPollMs) != ISMB_OK) {
        return;
    }
    if (report_[5] == 1) {
        setMasterMode(ISMB_MODE_STOP);
        setMasterMode(ISMB_MODE_CLEAR);
        setMasterMode(ISMB_MODE_OPERATE);
    }
}

bool TProfiifak::inDataExchange(const std::array<std::uint8_t, 16>& transferList) const {
    const int address = slaveAddress();
    if (address < 0 || address >= 128) {
        return false;
    }
    return (transferList[address / 8] >> (address % 8)) & 1;
}
