#pragma once

#include "CriticalSection.h"
#include "PPO2.h"

#include <cstdint>
#include <functional>

// A parameter transaction's result and the value it read.
struct ParameterResult {
    // 0 answered; otherwise the transaction's result (kTransactionCancelled when the user
    // cancelled the time-out box or a close is pending) or DriveLink::kNotConnected.
    int result = 0;
    std::int32_t value = 0;

    bool answered() const { return result == 0; }
};

// The one way every window and thread reaches the drive: parameter reads and writes, the input
// telegram, the process data and the set-points. It owns the outgoing and the last received
// telegram and touches them only under the bus lock, so no exchange of another thread ever
// carries a half-built telegram. Callers pass values and get values back.
class DriveLink {
public:
    // No connection: nothing was sent.
    static constexpr int kNotConnected = -1;

    virtual ~DriveLink() = default;

    // True while a facade exists.
    virtual bool connected() const = 0;
    // Holds the bus lock for accesses that must follow each other without an exchange of another
    // thread in between. The lock is re-entrant, so the accesses inside take it again.
    [[nodiscard]] virtual CriticalSectionLock hold() = 0;

    // Reads one parameter; index is the subindex of an array element (0 for plain parameters).
    virtual ParameterResult read(int code, int index, bool quiet) = 0;
    // Writes one parameter with IND cleared and the value in PWE1/PWE2.
    virtual int write(int code, std::int32_t value) = 0;
    // Writes one element of an array parameter: index goes into IND (parameter 300's motor
    // parameter number, the input or output of 31 and 32) and the request shifts it.
    virtual int writeElement(int code, int index, std::int32_t value) = 0;
    // One exchange of the outgoing telegram as it stands, without a parameter request.
    virtual int exchangeProcessData() = 0;
    // Reads the drive's input telegram once into the last received telegram.
    virtual void readInput() = 0;

    // Copies of the telegrams; they never wait for a transaction of another thread.
    virtual PPO2 outgoing() = 0;
    virtual PPO2 received() = 0;
    // One word of the outgoing telegram (the control word, the block selection) or of the last
    // received one, set under the bus lock.
    virtual void setOutgoingWord(std::int16_t PPO2::*word, std::int16_t value) = 0;
    virtual void setReceivedWord(std::int16_t PPO2::*word, std::int16_t value) = 0;

    // The set-points that PPO2 carries in the process data; they ride with the next exchange.
    virtual void setTargetPosition(std::int32_t value) = 0;
    virtual void setSpeedSetPoint(std::int32_t value) = 0;
    virtual void setCurrentLimit(std::int32_t value) = 0;

    std::int16_t controlWord() { return outgoing().PZD1; }
    void setControlWord(std::int16_t word) { setOutgoingWord(&PPO2::PZD1, word); }
    // Changes the control word in one locked step: no other change of it comes in between.
    virtual void changeControlWord(const std::function<std::int16_t(std::int16_t)>& change);
    // Sets or clears bits of the control word in one locked step.
    void setControlWordBits(std::uint16_t bits, bool set);
    // Changes process-data words (PZD1 to PZD6) of the outgoing telegram in one step: no exchange
    // carries only some of the changes.
    virtual void changeOutgoingProcessData(const std::function<void(PPO2&)>& change);
    std::uint16_t statusWord() { return static_cast<std::uint16_t>(received().PZD1); }
};
