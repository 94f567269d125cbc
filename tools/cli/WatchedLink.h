#pragma once

#include "DriveLink.h"

#include <QString>

#include <optional>

// A drive link that passes everything on to another and keeps the first parameter transaction
// that failed, for sequences (the block-table transfer, the motor set) that go on past a failed
// cell the way the program's windows do, while a command must still end with the right status.
class WatchedLink : public DriveLink {
public:
    struct FailedTransaction {
        int result;
        // "P" or "P.IND", as the messages name parameters.
        QString parameter;
    };

    explicit WatchedLink(DriveLink& link) : link_(link) {}

    const std::optional<FailedTransaction>& firstFailure() const { return firstFailure_; }

    bool connected() const override { return link_.connected(); }
    CriticalSectionLock hold() override { return link_.hold(); }
    ParameterResult read(int code, int index, bool quiet) override;
    int write(int code, std::int32_t value) override;
    int writeElement(int code, int index, std::int32_t value) override;
    int exchangeProcessData() override { return link_.exchangeProcessData(); }
    void readInput() override { link_.readInput(); }
    PPO2 outgoing() override { return link_.outgoing(); }
    PPO2 received() override { return link_.received(); }
    void setOutgoingWord(std::int16_t PPO2::*word, std::int16_t value) override {
        link_.setOutgoingWord(word, value);
    }
    void setReceivedWord(std::int16_t PPO2::*word, std::int16_t value) override {
        link_.setReceivedWord(word, value);
    }
    void setTargetPosition(std::int32_t value) override { link_.setTargetPosition(value); }
    void setSpeedSetPoint(std::int32_t value) override { link_.setSpeedSetPoint(value); }
    void setCurrentLimit(std::int32_t value) override { link_.setCurrentLimit(value); }

private:
    int note(int result, int code, int index);

    DriveLink& link_;
    std::optional<FailedTransaction> firstFailure_;
};
