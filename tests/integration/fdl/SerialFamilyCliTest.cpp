// trelvik-cli on the serial family, run in-process, with the drive on the other end of a
// pseudo-terminal pair: what reached the drive is recorded behind its FDL front end.
#include "CliTestSupport.h"
#include "FdlSlaveFrontEnd.h"
#include "PseudoTerminalPair.h"
#include "VirtualDrive.h"

#include <cstdlib>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

class SerialFamily : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        std::string error;
        pair = fdl::PseudoTerminalPair::create(error);
        ASSERT_TRUE(pair) << error;
        drive = std::make_shared<vdrive::VirtualDrive>(vdrive::DriveConfig::fromEnvironment(3));
        atTheSlave = std::make_shared<ExchangeRecorder>(drive);
        station = std::make_unique<vdrive::FdlSlaveFrontEnd>(
            pair->stationEnd(), atTheSlave,
            vdrive::FdlSlaveFrontEnd::Settings{.address = 3, .baudRate = 500'000});
        station->setRecorder([this](const fdl::Telegram& t) {
            std::lock_guard lock(mutex);
            telegrams.push_back(t);
        });
        station->start();
    }
    void TearDown() override {
        station->stop();
        CliTest::TearDown();
    }

    CliRun run(std::vector<std::string> arguments) {
        for (const char* option : {"--interface", "serial", "--device"}) {
            arguments.push_back(option);
        }
        arguments.push_back(pair->devicePath());
        arguments.insert(arguments.end(), {"--baud", "4"});
        return RunCli(arguments);
    }

    std::unique_ptr<fdl::PseudoTerminalPair> pair;
    std::shared_ptr<vdrive::VirtualDrive> drive;
    std::shared_ptr<ExchangeRecorder> atTheSlave;
    std::unique_ptr<vdrive::FdlSlaveFrontEnd> station;
    std::mutex mutex;
    std::vector<fdl::Telegram> telegrams;
};

} // namespace

TEST_F(SerialFamily, WritesAndReadsParametersOverTheLine) {
    const CliRun written = run({"write", "6=-50000", "17.1=120"});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(drive->parameter(6), -50000);
    EXPECT_EQ(drive->parameter(17, 1), 120);
    ASSERT_EQ(atTheSlave->writeRequestsFor(6).size(), 1u);
    EXPECT_EQ(atTheSlave->writeRequestsFor(6)[0].value, -50000);
    EXPECT_EQ(atTheSlave->writeRequestsFor(17)[0].ind, 0x0100);

    const CliRun read = run({"read", "6", "17.1"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "parameter  value\n"
                        "6          -50000\n"
                        "17.1       120\n");

    // The start-up the master ran: Slave_Diag, Set_Prm with the lock, the watchdog (10 x 10) and
    // ident 0x0793, Chk_Cfg for PPO2, Slave_Diag; then data exchange on the default SAP.
    std::lock_guard lock(mutex);
    std::vector<fdl::Telegram> startUp;
    for (const fdl::Telegram& t : telegrams) {
        if (t.destinationSap && *t.destinationSap >= 60) {
            startUp.push_back(t);
        }
    }
    ASSERT_GE(startUp.size(), 4u);
    EXPECT_EQ(startUp[0].destinationSap, 60);
    EXPECT_EQ(startUp[1].destinationSap, 61);
    EXPECT_EQ(startUp[1].data, (std::vector<std::uint8_t>{0x88, 10, 10, 0x0B, 0x07, 0x93, 0x00}));
    EXPECT_EQ(startUp[2].destinationSap, 62);
    EXPECT_EQ(startUp[2].data, (std::vector<std::uint8_t>{0xF3, 0xF5}));
    EXPECT_EQ(startUp[3].destinationSap, 60);
}

TEST_F(SerialFamily, SwitchesOnMovesAndReadsTheBlockTable) {
    const CliRun moved = run({"move", "1000", "--timeout", "30"});
    EXPECT_EQ(moved.status, 0) << moved.err;
    // Static friction may hold the axis a little short, within the positioning window of 10.
    const std::string prefix = "target reached: position ";
    ASSERT_EQ(moved.out.rfind(prefix, 0), 0u) << moved.out;
    EXPECT_LE(std::abs(std::stoi(moved.out.substr(prefix.size())) - 1000), 10) << moved.out;
    EXPECT_NEAR(drive->status().position, 1000.0, 10.0);
    EXPECT_EQ(drive->parameter(39), 1000);
    // The start bit reached the drive, and was cleared at the end.
    const auto exchanges = atTheSlave->exchanges();
    ASSERT_FALSE(exchanges.empty());
    EXPECT_TRUE(std::any_of(exchanges.begin(), exchanges.end(),
                            [](const auto& e) { return (e.controlWord & 0x0010) != 0; }));

    const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "serial.ref";
    const CliRun saved = run({"blocks", "save", file.string()});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "20 blocks read from the drive into " + file.string() + "\n");
}

TEST_F(SerialFamily, ADriveThatFallsSilentMidMoveIsStoppedByItsWatchdog) {
    ASSERT_EQ(run({"write", "39=0"}).status, 0);
    auto moving = std::async(std::launch::async, [this] {
        return run({"move", "2000000", "--speed", "5", "--timeout", "60"});
    });
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (drive->status().speed == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(drive->status().speed, 0);
    station->cutOff(true);

    // Each of the transaction's attempts waits for a cycle that finds the drive silent, so on a
    // busy machine the usual time-out takes a while.
    ASSERT_EQ(moving.wait_for(120s), std::future_status::ready);
    const CliRun stopped = moving.get();
    EXPECT_EQ(stopped.status, 3) << stopped.out << stopped.err;
    // The watchdog (1 s) took the drive out of data exchange, and it came to a stop.
    const auto watchdog = std::chrono::steady_clock::now() + 5s;
    while (drive->status().inDataExchange && std::chrono::steady_clock::now() < watchdog) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(drive->status().inDataExchange);
    const double position = drive->status().position;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(drive->status().position, position);

    // The program stays usable: once the line is back, the next command works.
    station->cutOff(false);
    EXPECT_EQ(run({"read", "39"}).status, 0);
}

TEST_F(SerialFamily, AWrongDeviceIsNamedInTheMessage) {
    const CliRun run = RunCli(
        {"read", "6", "--interface", "serial", "--device", "/dev/ttyTRELVIK-none", "--baud", "4"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("The serial port /dev/ttyTRELVIK-none does not exist."),
              std::string::npos)
        << run.err;
}
