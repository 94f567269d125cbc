// trelvik-vdrive as a user runs it: a path that does not exist becomes a pseudo-terminal that a
// master opens like an adapter, and the drive keeps its values from one connection to the next.
#include "FunctionCode.h"
#include "RequestCycle.h"
#include "SerialPort.h"
#include "SerialServeOptions.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace fdl;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint8_t kStation = 5;

Telegram request(std::optional<std::uint8_t> sap, Bytes data) {
    return Telegram::withData(kStation, 1, requestCode(RequestFunction::SrdHigh), sap,
                              sap ? std::optional<std::uint8_t>(62) : std::nullopt,
                              std::move(data));
}

// One parameter access in PPO2: the channel emptied first, so that no answer to an earlier
// request counts, then the request repeated until the drive answers for the same parameter.
Bytes parameterAccess(RequestCycle& cycle, std::uint16_t pke, std::uint16_t value) {
    Bytes outputs(20, 0);
    for (int i = 0; i < 50; ++i) {
        const auto r = cycle.exchange(request({}, outputs));
        if (r.reply && r.reply->data.size() == 20 && r.reply->data[0] == 0 &&
            r.reply->data[1] == 0) {
            break;
        }
    }
    outputs[0] = static_cast<std::uint8_t>(pke >> 8);
    outputs[1] = static_cast<std::uint8_t>(pke & 0xFF);
    outputs[6] = static_cast<std::uint8_t>(value >> 8);
    outputs[7] = static_cast<std::uint8_t>(value & 0xFF);
    for (int i = 0; i < 50; ++i) {
        const auto r = cycle.exchange(request({}, outputs));
        if (r.reply && r.reply->data.size() == 20 && r.reply->data[1] == outputs[1] &&
            (r.reply->data[0] & 0x0F) == (outputs[0] & 0x0F)) {
            return r.reply->data;
        }
    }
    ADD_FAILURE() << "no answer for parameter request " << pke;
    return {};
}

std::uint16_t readParameter922(const std::string& path) {
    SerialFault fault;
    auto port = SerialPort::open(path, 500'000, fault);
    EXPECT_TRUE(port) << fault.describe();
    if (!port) {
        return 0;
    }
    vline::BusParameters bus;
    bus.baudRateCode = 4;
    RequestCycle cycle(*port, FdlTiming(bus), 1, 30ms);
    EXPECT_EQ(cycle.exchange(request(61, {0x00, 0, 0, 11, 0x07, 0x93, 0})).reply,
              Telegram::shortAck());
    EXPECT_EQ(cycle.exchange(request(62, {0xF3, 0xF5})).reply, Telegram::shortAck());
    const Bytes answer = parameterAccess(cycle, 0x139A, 0);
    return answer.size() == 20 ? static_cast<std::uint16_t>(answer[6] << 8 | answer[7]) : 0;
}

} // namespace

TEST(VdriveProgram, ServesTheDriveOnANewPseudoTerminalAndKeepsItsValues) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("drive-line").toStdString();
    QProcess vdrive;
    vdrive.start("./trelvik-vdrive", {"--serial", QString::fromStdString(path), "--address",
                                      QString::number(kStation), "--baud", "4"});
    ASSERT_TRUE(vdrive.waitForStarted());
    for (int i = 0; i < 100 && !std::filesystem::exists(path); ++i) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(std::filesystem::is_symlink(path));

    const std::uint16_t before = readParameter922(path);
    const std::uint16_t changed = before == 1 ? 2 : 1;
    {
        SerialFault fault;
        auto port = SerialPort::open(path, 500'000, fault);
        ASSERT_TRUE(port) << fault.describe();
        vline::BusParameters bus;
        bus.baudRateCode = 4;
        RequestCycle cycle(*port, FdlTiming(bus), 1, 30ms);
        cycle.exchange(request(61, {0x00, 0, 0, 11, 0x07, 0x93, 0}));
        cycle.exchange(request(62, {0xF3, 0xF5}));
        parameterAccess(cycle, 0x239A, changed);
    }
    EXPECT_EQ(readParameter922(path), changed);

    vdrive.terminate();
    ASSERT_TRUE(vdrive.waitForFinished(5000));
    EXPECT_EQ(vdrive.exitCode(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(path));
}

TEST(VdriveProgram, CommandLine) {
    std::string error;
    const auto options = vdrive::SerialServeOptions::parse(
        {"--serial", "/tmp/line", "--address", "7", "--baud", "6"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->path, "/tmp/line");
    EXPECT_EQ(options->addresses, std::vector<std::uint8_t>{7});
    EXPECT_EQ(options->baudRate, 1'500'000u);
    const auto defaults = vdrive::SerialServeOptions::parse({"--serial", "x"}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->addresses, std::vector<std::uint8_t>{3});
    EXPECT_EQ(defaults->baudRate, 500'000u);
    const auto bus = vdrive::SerialServeOptions::parse(
        {"--serial", "x", "--address", "3,4", "--address", "125"}, error);
    ASSERT_TRUE(bus) << error;
    EXPECT_EQ(bus->addresses, (std::vector<std::uint8_t>{3, 4, 125}));

    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{}, "--serial PATH is missing"},
        {{"--serial"}, "--serial needs a value"},
        {{"--serial", "x", "--baud", "5"}, "--baud 5: expected 0..4 or 6..9"},
        {{"--serial", "x", "--baud", "11"}, "--baud 11: expected 0..4 or 6..9"},
        {{"--serial", "x", "--baud", "4x"}, "--baud 4x: expected 0..4 or 6..9"},
        {{"--serial", "x", "--address", "126"}, "--address 126: expected 0..125"},
        {{"--serial", "x", "--address", "3,,4"}, "--address 3,,4: expected 0..125"},
        {{"--serial", "x", "--address", "3,"}, "--address 3,: expected 0..125"},
        {{"--serial", "x", "--address", "3,4", "--address", "4"}, "--address 4: given twice"},
        {{"--serial", "x", "--speed", "4"}, "unknown option --speed"},
    };
    for (const auto& [arguments, message] : refused) {
        EXPECT_FALSE(vdrive::SerialServeOptions::parse(arguments, error));
        EXPECT_EQ(error, message);
    }
}
