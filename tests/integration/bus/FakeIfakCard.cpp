/*
 * Implements the fake ifak card's C function table as free functions that all act on the one card
 * a file-scope pointer names. Constructing a FakeIfakCard makes it that card and destroying it
 * restores the previous one, so cards nest like a stack. Each function records its arguments in
 * the card's Record fields and answers from its Script fields. WriteCommand takes a scripted
 * result (0 when none) and may queue a positive report, which GetReport later hands out in order.
 */
#include "FakeIfakCard.h"

#include <cstring>

namespace {

FakeIfakCard* card = nullptr;

int InitDll(const unsigned char* records, unsigned int mask, unsigned char* results, void*) {
    // Copies 16 * 28 = 448 bytes, so the caller's records must be at least that long.
    card->deviceRecords.assign(records, records + 16 * 28);
    card->deviceMask = mask;
    // Only the first of the 16 result bytes carries the scripted value; the rest are zeroed.
    std::memset(results, 0, 16);
    results[0] = card->initResultByte;
    return card->initResult;
}

int ResetDevice(int, int) {
    ++card->resets;
    return 0;
}

int WriteCommand(int, int, const unsigned char* block, int length) {
    card->commands.emplace_back(block, block + length);
    int result = 0;
    if (!card->commandResults.empty()) {
        result = card->commandResults.front();
        card->commandResults.pop_front();
    }
    // A silent count is spent before reportPerCommand is looked at, so a silent command gets no
    // report even when that flag is set; a refused command never queues one.
    if (result == 0 && card->silentCommands > 0) {
        --card->silentCommands;
    } else if (result == 0 && card->reportPerCommand) {
        // The report's first byte is 0xC0 + the command code, e.g. code 0x21 gives 0xE1.
        card->reports.push_back(FakeIfakCard::PositiveReport(block[0]));
    }
    return result;
}

int GetReport(int, int, unsigned char* report, int) {
    if (card->reports.empty()) {
        // With nothing queued, the answer is the nonzero 7 and the caller's buffer is left
        // untouched.
        return 7;
    }
    // Always copies all 300 bytes, whatever the buffer length argument says.
    std::memcpy(report, card->reports.front().data(), 300);
    card->reports.pop_front();
    return 0;
}

int WriteOutputData(int, int, const unsigned char* data, int, int length, int slave) {
    card->outputs.emplace_back(data, data + length);
    card->outputSlave = slave;
    return 0;
}

int ReadInputData(int, int, unsigned char* buffer, int, int length, int) {
    card->inputLengths.push_back(length);
    // length must not exceed the 20 bytes of input.
    std::memcpy(buffer, card->input.data(), static_cast<std::size_t>(length));
    return 0;
}

int ReadDataTransferList(int, int, unsigned char* list) {
    std::memcpy(list, card->transferList.data(), 16);
    return 0;
}

int StationOnline(int, int, unsigned char* online) {
    *online = card->online;
    return 0;
}

const IsMBdrvFunctions kFunctions{
    InitDll,         ResetDevice,   WriteCommand,         GetReport,
    WriteOutputData, ReadInputData, ReadDataTransferList, StationOnline};

} // namespace

FakeIfakCard::FakeIfakCard() : previous_(card) {
    card = this;
}

FakeIfakCard::~FakeIfakCard() {
    card = previous_;
}

const IsMBdrvFunctions& FakeIfakCard::functions() const {
    return kFunctions;
}

std::vector<std::vector<std::uint8_t>> FakeIfakCard::dataOf(int code) const {
    std::vector<std::vector<std::uint8_t>> data;
    for (const auto& block : commands) {
        if (block[0] == code) {
            // Byte 7 of a block holds its data length and the data starts at byte 8, e.g. block[7]
            // == 2 yields bytes 8 and 9.
            data.emplace_back(block.begin() + 8, block.begin() + 8 + block[7]);
        }
    }
    return data;
}

std::vector<std::pair<int, int>> FakeIfakCard::commandCodes() const {
    std::vector<std::pair<int, int>> codes;
    for (const auto& block : commands) {
        codes.emplace_back(block[0], block[3]);
    }
    return codes;
}

FakeIfakCard::Report FakeIfakCard::PositiveReport(int code) {
    Report report{};
    report[0] = static_cast<std::uint8_t>(0xC0 + code);
    return report;
}
