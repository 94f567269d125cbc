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
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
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

// A recorder in front of the drive that lets a test act on the requests going by: answer a
// parameter with nothing, or press Ctrl+C when a request passes.
class ScriptedDrive : public ExchangeRecorder {
public:
    using ExchangeRecorder::ExchangeRecorder;
    // Called with the requested parameter number (0 for none) and the drive's answer.
    using Hook = std::function<void(int parameter, std::span<std::uint8_t> inputs)>;

    static std::shared_ptr<ScriptedDrive> Install(Hook hook) {
        auto drive = std::make_shared<ScriptedDrive>(vdrive::EmbeddedLine::drive());
        drive->hook_ = std::move(hook);
        TakeTheDrivesPlace(drive);
        return drive;
    }

    void exchange(std::span<const std::uint8_t> outputs, std::span<std::uint8_t> inputs) override {
        ExchangeRecorder::exchange(outputs, inputs);
        const int identifier = outputs[0] >> 4;
        hook_(identifier == 0 ? 0 : (outputs[0] << 8 | outputs[1]) & 0x07FF, inputs);
    }

private:
    Hook hook_;
};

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

// A CliTest with a folder of its own for the files a case writes and reads: CTest runs the cases
// side by side.
class CliFileTest : public CliTest {
protected:
    std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                testing::UnitTest::GetInstance()->current_test_info()->name();

    void SetUp() override {
        CliTest::SetUp();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Writes the file and gives its path.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return path(name);
    }
};
