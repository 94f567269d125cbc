#pragma once

#include "IsMBdrvFunctions.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

// An ifak card that answers from a script and records what the adapter asked of it. The C
// function table reaches the newest card through a global.
struct FakeIfakCard {
    using Report = std::array<std::uint8_t, 300>;

    // Script
    int initResult = 0;
    std::uint8_t initResultByte = 0;
    std::deque<int> commandResults; // per DPEM_WriteCommand; nothing scripted: 0
    std::deque<Report> reports;     // taken by DPEM_GetReport in order
    bool reportPerCommand = true;   // every accepted command queues a positive report
    int silentCommands = 0;         // so many accepted commands get no report
    std::array<std::uint8_t, 20> input{};
    std::array<std::uint8_t, 16> transferList{};
    unsigned char online = 1;

    // Record
    std::vector<std::uint8_t> deviceRecords;
    unsigned deviceMask = 0;
    int resets = 0;
    std::vector<std::vector<std::uint8_t>> commands; // every command block as sent
    std::vector<std::vector<std::uint8_t>> outputs;
    std::vector<int> inputLengths;
    int outputSlave = -1;

    FakeIfakCard();
    ~FakeIfakCard();
    FakeIfakCard(const FakeIfakCard&) = delete;
    FakeIfakCard& operator=(const FakeIfakCard&) = delete;

    const IsMBdrvFunctions& functions() const;

    // The data bytes of the command blocks with the given code.
    std::vector<std::vector<std::uint8_t>> dataOf(int code) const;
    // Code and station byte of every command, in order.
    std::vector<std::pair<int, int>> commandCodes() const;

    static Report PositiveReport(int code);

private:
    // The card a test made before this one; it answers again once this one is gone.
    FakeIfakCard* previous_;
};
