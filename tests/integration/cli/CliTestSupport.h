#pragma once

#include "CliCommands.h"
#include "EmbeddedLine.h"
#include "ExchangeRecorder.h"
#include "Interruption.h"
#include "StoredSettings.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What one run of trelvik-cli gave: its exit status and both streams.
struct CliRun {
    int status;
    std::string out;
    std::string err;

    QJsonObject json() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    }
};

// Runs trelvik-cli in-process, as the program runs it, with captured streams.
inline CliRun RunCli(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = TrelvikCliCommands().Run(arguments, out, err);
    return {status, out.str(), err.str()};
}

inline std::int32_t DriveValue(std::uint16_t number, std::uint16_t index = 0) {
    return vdrive::EmbeddedLine::drive()->parameter(number, index).value_or(-999999);
}

// The program's settings as a user leaves them after choosing the virtual drive (ifak, PPO2,
// address 3, 12 MBaud), and a recorder in front of the drive.
class CliTest : public testing::Test {
protected:
    void SetUp() override {
        interruption::clear();
        StoredSettings settings;
        settings.setBaudRate(9);
        settings.setInterfaceIndex(0);
        settings.setTelegramIndex(1);
        settings.setSlaveAddress(QStringLiteral("3"));
        settings.setLanguage(0);
        settings.flush();
        recorder = ExchangeRecorder::Install();
    }
    void TearDown() override { interruption::clear(); }

    std::shared_ptr<ExchangeRecorder> recorder;
};
