#pragma once

#include "DriveLink.h"

// A drive link that passes every call on to another one. Links that watch what goes to the drive
// derive from it and override only the calls they watch.
class ForwardingDriveLink : public DriveLink {
public:
    explicit ForwardingDriveLink(DriveLink& link) : link_(link) {}

    bool connected() const override { return link_.connected(); }
    CriticalSectionLock hold() override { return link_.hold(); }
    ParameterResult read(int code, int index, bool quiet) override {
        return link_.read(code, index, quiet);
    }
    int write(int code, std::int32_t value) override { return link_.write(code, value); }
    int writeElement(int code, int index, std::int32_t value) override {
        return link_.writeElement(code, index, value);
    }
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
    void changeControlWord(const std::function<std::int16_t(std::int16_t)>& change) override {
        link_.changeControlWord(change);
    }
    void changeOutgoingProcessData(const std::function<void(PPO2&)>& change) override {
        link_.changeOutgoingProcessData(change);
    }
    void setTargetPosition(std::int32_t value) override { link_.setTargetPosition(value); }
    void setSpeedSetPoint(std::int32_t value) override { link_.setSpeedSetPoint(value); }
    void setCurrentLimit(std::int32_t value) override { link_.setCurrentLimit(value); }

private:
    DriveLink& link_;
};
