/*
 * Implements the fake Softing card's C function table as free functions on the card a file-scope
 * pointer names; each FakePapiCard becomes that card while it lives and hands the pointer back to
 * its predecessor on destruction. SendRequest records every request, takes a scripted result (0
 * when none) and, for an accepted request, queues a confirmation that ReceiveConfirmation later
 * hands out first in, first out. SetData and GetData record each transfer, with SetData answering
 * scripted results and GetData copying from the scripted input. Confirm builds the confirmations
 * that tests queue and that SendRequest queues itself.
 */
#include "FakePapiCard.h"

#include <algorithm>
#include <cstring>

namespace {

FakePapiCard* card = nullptr;

int Init(unsigned short, unsigned short, unsigned short) {
    ++card->inits;
    return card->initResult;
}

int End() {
    ++card->ends;
    return 0;
}

int SendRequest(const PAPI_SERVICE_DESCRIPTION* description, const void* data,
                unsigned short length, int) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    card->requests.push_back({description->layer, description->service, description->primitive,
                              std::vector<std::uint8_t>(bytes, bytes + length)});
    int result = 0;
    if (!card->requestResults.empty()) {
        result = card->requestResults.front();
        card->requestResults.pop_front();
    }
    // The cases are tried in order: a pending silent count wins, then a service 0xE8 request gets
    // ioOffsetsData when that is set, and only then a plain confirmation if confirmEveryRequest is
    // on; a refused request gets nothing.
    if (result == 0 && card->silentRequests > 0) {
        --card->silentRequests;
    } else if (result == 0 && description->service == 0xE8 && !card->ioOffsetsData.empty()) {
        card->confirmations.push_back(
            FakePapiCard::Confirm(description->layer, 0xE8, 0, card->ioOffsetsData));
    } else if (result == 0 && card->confirmEveryRequest) {
        card->confirmations.push_back(
            FakePapiCard::Confirm(description->layer, description->service));
    }
    return result;
}

int ReceiveConfirmation(PAPI_SERVICE_DESCRIPTION* description, void* data, unsigned short* length) {
    if (card->confirmations.empty()) {
        // 0 means nothing arrived; description, data and length stay as the caller left them.
        return 0;
    }
    const FakePapiCard::Confirmation next = card->confirmations.front();
    card->confirmations.pop_front();
    *description = next.description;
    // *length comes in as the caller's capacity and goes out as the bytes delivered, e.g. capacity
    // 512 with 12 data bytes gives 12, capacity 4 truncates to 4.
    const std::size_t copied = std::min<std::size_t>(*length, next.data.size());
    // Nothing is copied for empty data, so data is not touched then.
    if (copied > 0) {
        std::memcpy(data, next.data.data(), copied);
    }
    *length = static_cast<unsigned short>(copied);
    return 1;
}

int SetData(unsigned char area, unsigned short offset, unsigned char length, const void* data) {
    // The call is recorded before its result is chosen, so a refused write still shows up in
    // setDataCalls.
    card->setDataCalls.push_back({area, offset, length});
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // lastOutput holds only the most recent write's bytes.
    card->lastOutput.assign(bytes, bytes + length);
    if (card->setDataResults.empty()) {
        return 0;
    }
    const int result = card->setDataResults.front();
    card->setDataResults.pop_front();
    return result;
}

int GetData(unsigned char area, unsigned short offset, unsigned char* length, void* data) {
    // The recorded length is the caller's request; *length itself is left unchanged even when
    // input is shorter and fewer bytes are copied.
    card->getDataCalls.push_back({area, offset, *length});
    std::memcpy(data, card->input.data(), std::min<std::size_t>(*length, card->input.size()));
    return 0;
}

const PapiFunctions kFunctions{Init, End, SendRequest, ReceiveConfirmation, SetData, GetData};

} // namespace

FakePapiCard::FakePapiCard() : previous_(card) {
    card = this;
}

FakePapiCard::~FakePapiCard() {
    card = previous_;
}

const PapiFunctions* FakePapiCard::functions() const {
    return &kFunctions;
}

std::vector<std::pair<int, int>> FakePapiCard::services() const {
    std::vector<std::pair<int, int>> list;
    for (const Request& request : requests) {
        list.emplace_back(request.layer, request.service);
    }
    return list;
}

// Every confirmation built here carries the confirmation primitive; layer and service are narrowed
// to one byte each.
FakePapiCard::Confirmation FakePapiCard::Confirm(int layer, int service, short result,
                                                 std::vector<std::uint8_t> data) {
    Confirmation confirmation;
    confirmation.description.layer = static_cast<unsigned char>(layer);
    confirmation.description.service = static_cast<unsigned char>(service);
    confirmation.description.primitive = PAPI_PRIMITIVE_CONFIRMATION;
    confirmation.description.result = result;
    confirmation.data = std::move(data);
    return confirmation;
}
