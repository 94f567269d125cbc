#pragma once

#include "PapiLibrary.h"

#include <cstdint>
#include <deque>
#include <vector>

// A Softing card that answers from a script and records the requests. The C function table
// reaches the newest card through a global.
struct FakePapiCard {
    struct Request {
        int layer = 0;
        int service = 0;
        int primitive = 0;
        std::vector<std::uint8_t> data;
    };
    struct Confirmation {
        PAPI_SERVICE_DESCRIPTION description{};
        std::vector<std::uint8_t> data;
    };

    // Script
    int initResult = 0;
    std::deque<int> requestResults;          // per profi_snd_req_res; nothing scripted: 0
    std::deque<Confirmation> confirmations;  // taken by profi_rcv_con_ind in order
    bool confirmEveryRequest = true;         // every accepted request queues a plain confirmation
    int silentRequests = 0;                  // so many accepted requests get no confirmation
    std::vector<std::uint8_t> ioOffsetsData; // data of the confirmation of every GetIoOffsets
    std::deque<int> setDataResults;
    std::vector<std::uint8_t> input;

    // Record
    int inits = 0;
    int ends = 0;
    std::vector<Request> requests;
    struct Transfer {
        int area;
        int offset;
        int length;
    };
    std::vector<Transfer> setDataCalls;
    std::vector<Transfer> getDataCalls;
    std::vector<std::uint8_t> lastOutput;

    FakePapiCard();
    ~FakePapiCard();
    FakePapiCard(const FakePapiCard&) = delete;
    FakePapiCard& operator=(const FakePapiCard&) = delete;

    const PapiFunctions* functions() const;

    // Layer and service of every request, in order.
    std::vector<std::pair<int, int>> services() const;

    static Confirmation Confirm(int layer, int service, short result = 0,
                                std::vector<std::uint8_t> data = {});

private:
    // The card a test made before this one; it answers again once this one is gone.
    FakePapiCard* previous_;
};
