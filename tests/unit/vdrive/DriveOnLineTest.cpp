#include "DriveHarness.h"
#include "EmbeddedLine.h"
#include "ProgramParameterSets.h"
#include "VirtualLine.h"

#include "DriveCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vdrive::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t kDrive = 3;

Bytes telegram(std::size_t length, std::initializer_list<std::uint16_t> words) {
    Bytes t(length, 0);
    std::size_t i = 0;
    for (const std::uint16_t w : words) {
        t[2 * i] = static_cast<std::uint8_t>(w >> 8);
        t[2 * i + 1] = static_cast<std::uint8_t>(w & 0xFF);
        ++i;
    }
    return t;
}

std::uint16_t word(const Bytes& t, std::size_t i) {
    return static_cast<std::uint16_t>(t[2 * i] << 8 | t[2 * i + 1]);
}

// The drive at address 3 of a line in fast mode, opened the way the program's ifak adapter
// opens its slave.
class DriveOnLineTest : public testing::Test {
protected:
    void SetUp() override {
        drive = std::make_shared<VirtualDrive>(DriveHarness::config(folder.storePath()));
        ASSERT_EQ(line.attach(kDrive, drive), vline::LineResult::Ok);
    }

    void open(bool ppo2, std::uint16_t identNumber = 0x0793) {
        ASSERT_EQ(line.loadBusParameters(test_sets::busParameters(9)), vline::LineResult::Ok);
        ASSERT_EQ(line.setMode(vline::MasterMode::Stop), vline::LineResult::Ok);
        ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::driveParameters(ppo2, identNumber)),
                  vline::LineResult::Ok);
        ASSERT_EQ(line.setMode(vline::MasterMode::Operate), vline::LineResult::Ok);
        ASSERT_EQ(line.runCycles(2), vline::LineResult::Ok);
    }

    Bytes exchange(const Bytes& outputs) {
        EXPECT_EQ(line.writeOutputs(kDrive, outputs), vline::LineResult::Ok);
        Bytes inputs(outputs.size(), 0);
        line.readInputs(kDrive, inputs);
        return inputs;
    }

    // Repeats the request as the program does until the drive answers its parameter number.
    Bytes transact(const Bytes& request) {
        Bytes answer;
        for (int i = 0; i < 10; ++i) {
            answer = exchange(request);
            if ((word(answer, 0) & 0x0FFF) == (word(request, 0) & 0x0FFF)) {
                break;
            }
        }
        return answer;
    }

    TempFolder folder;
    vline::VirtualLine line{vline::TimingMode::Fast};
    std::shared_ptr<VirtualDrive> drive;
};

TEST_F(DriveOnLineTest, StartsUpWithItsIdentificationNumberBesideOtherStations) {
    ASSERT_EQ(line.addMaster(2, vline::StationKind::MasterInRing), vline::LineResult::Ok);
    ASSERT_EQ(line.addPlainSlave(7, 0x1234), vline::LineResult::Ok);
    open(true);
    EXPECT_TRUE(line.isInDataExchange(kDrive));
    const vline::SlaveDiagnosis diagnosis = line.slaveDiagnosis(kDrive);
    EXPECT_EQ(diagnosis[4], 0x07);
    EXPECT_EQ(diagnosis[5], 0x93);
    const auto live = line.liveList();
    const auto has = [&live](std::uint8_t address, vline::StationKind kind) {
        return std::find(live.begin(), live.end(), vline::LiveListEntry{address, kind}) !=
               live.end();
    };
    EXPECT_TRUE(has(kDrive, vline::StationKind::PassiveSlave));
    EXPECT_TRUE(has(2, vline::StationKind::MasterInRing));
    EXPECT_TRUE(has(7, vline::StationKind::PassiveSlave));
}

TEST_F(DriveOnLineTest, AnotherIdentificationNumberIsAParameterFault) {
    open(true, 0x0794);
    EXPECT_FALSE(line.isInDataExchange(kDrive));
    EXPECT_NE(line.slaveDiagnosis(kDrive)[0] & vline::diag::kPrmFault, 0);
}

TEST_F(DriveOnLineTest, ExchangesDataInBothTelegrams) {
    for (const bool ppo2 : {true, false}) {
        open(ppo2);
        const std::size_t length = ppo2 ? 20 : 12;
        const Bytes answer = transact(telegram(length, {0x139A}));
        ASSERT_EQ(answer.size(), length);
        EXPECT_EQ(word(answer, 0), 0x139A) << "parameter 922 as a word";
        EXPECT_EQ(word(answer, 3), 2);
        EXPECT_EQ(word(transact(telegram(length, {0x10D7})), 3), ppo2 ? 2 : 1)
            << "parameter 215, the telegram in use";
    }
}

TEST_F(DriveOnLineTest, RunsATraversingTaskToItsTarget) {
    open(true);
    transact(telegram(20, {0x3027, 0, 0, 3000}));
    transact(telegram(20, {0x2029, 0, 0, 8192}));
    exchange(telegram(20, {0, 0, 0, 0, 0x0000}));
    exchange(telegram(20, {0, 0, 0, 0, 0x443F}));
    Bytes answer = exchange(telegram(20, {0, 0, 0, 0, 0x447F}));
    EXPECT_EQ(word(answer, 4) & 0x2000, 0x2000) << "traversing";
    const auto start = line.cycleCount();
    for (int i = 0; i < 100000 && (word(answer, 4) & 0x2400) != 0x0400; ++i) {
        answer = exchange(telegram(20, {0x1028, 0, 0, 0, 0x447F}));
    }
    EXPECT_EQ(word(answer, 4) & 0x2400, 0x0400) << "target reached";
    // Within the positioning window of 10 units.
    EXPECT_NEAR((word(answer, 5) << 16) | word(answer, 6), 3000, 10);
    EXPECT_NEAR(word(answer, 3), 3000, 10) << "parameter 40";
    // 0.1 s up to 5000 units/s, 0.5 s at speed, 0.1 s down: the set-point arrives after 0.7 s of
    // line time; the axis, which follows at the position loop's distance and overshoots, settles
    // into the window within a few tenths of a second more.
    const double cycle = std::chrono::duration<double>(line.cycleTime()).count();
    const double seconds = cycle * static_cast<double>(line.cycleCount() - start);
    EXPECT_GE(seconds, 0.7);
    EXPECT_LE(seconds, 1.2) << "the cycle in which it arrived";
}

TEST_F(DriveOnLineTest, ResetCodeTakesTheDriveOutOfDataExchangeUntilItIsStartedAgain) {
    open(true);
    const std::int32_t code = drive_codes::kDefaultResetCode;
    const Bytes answer = transact(telegram(
        20, {0x3398, 0, static_cast<std::uint16_t>(code >> 16), static_cast<std::uint16_t>(code)}));
    EXPECT_EQ(word(answer, 0), 0x2398);
    line.runCycles(1);
    EXPECT_FALSE(line.isInDataExchange(kDrive));
    line.runCycles(3);
    EXPECT_TRUE(line.isInDataExchange(kDrive)) << "the master parameterised it again";
    EXPECT_EQ(drive->status().activeFaults, 0) << "a restart is no loss of the master";
    EXPECT_EQ(word(exchange(telegram(20, {0x3398, 0, static_cast<std::uint16_t>(code >> 16),
                                          static_cast<std::uint16_t>(code)})),
                   0),
              0x2398)
        << "the standing reset command is answered, not executed again";
    line.runCycles(3);
    EXPECT_TRUE(line.isInDataExchange(kDrive));
}

TEST(EmbeddedLineTest, CarriesTheDriveAtTheConfiguredAddress) {
    TempFolder folder;
    vline::LineConfig config;
    config.driveAddress = 5;
    config.timing = vline::TimingMode::Fast;
    DriveConfig driveConfig = EmbeddedLine::driveConfigFor(config);
    driveConfig.storePath = folder.storePath();
    EmbeddedLine::rebuild(config, driveConfig);

    vline::VirtualLine& line = EmbeddedLine::line();
    EXPECT_EQ(EmbeddedLine::drive()->config().address, 5);
    ASSERT_EQ(line.loadBusParameters(test_sets::busParameters(9)), vline::LineResult::Ok);
    ASSERT_EQ(line.loadSlaveParameters(5, test_sets::driveParameters(true)), vline::LineResult::Ok);
    ASSERT_EQ(line.setMode(vline::MasterMode::Operate), vline::LineResult::Ok);
    line.runCycles(2);
    EXPECT_TRUE(line.isInDataExchange(5));
    EXPECT_EQ(EmbeddedLine::drive()->parameter(213), 5);
    EXPECT_EQ(EmbeddedLine::config().driveAddress, 5);
}

// The line keeps its own time in a thread, at the pace of 1.5 MBaud.
TEST(RealTimeLineTest, RunsATraversingTask) {
    TempFolder folder;
    vline::VirtualLine line(vline::TimingMode::RealTime);
    auto drive = std::make_shared<VirtualDrive>(DriveHarness::config(folder.storePath()));
    ASSERT_EQ(line.attach(kDrive, drive), vline::LineResult::Ok);
    ASSERT_EQ(line.loadBusParameters(test_sets::busParameters(6)), vline::LineResult::Ok);
    ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::driveParameters(true)),
              vline::LineResult::Ok);
    ASSERT_EQ(line.setMode(vline::MasterMode::Operate), vline::LineResult::Ok);

    Bytes inputs(20);
    const auto send = [&](const Bytes& outputs) {
        line.writeOutputs(kDrive, outputs);
        line.readFreshInputs(kDrive, inputs, std::chrono::milliseconds(100));
        line.readFreshInputs(kDrive, inputs, std::chrono::milliseconds(100));
        return inputs;
    };
    for (int i = 0; i < 100 && !line.isInDataExchange(kDrive); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(line.isInDataExchange(kDrive));
    send(telegram(20, {0x3027, 0, 0, 1000}));
    send(telegram(20, {0, 0, 0, 0, 0x0000}));
    send(telegram(20, {0, 0, 0, 0, 0x443F}));
    const auto start = std::chrono::steady_clock::now();
    send(telegram(20, {0, 0, 0, 0, 0x447F}));
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        reached = (word(send(telegram(20, {0, 0, 0, 0, 0x447F})), 4) & 0x2400) == 0x0400;
    }
    ASSERT_TRUE(reached);
    // 1000 units at a quarter of the reference speed: 0.4 s of drive time.
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(took, 0.35);
    EXPECT_NEAR(drive->status().position, 1000, 10) << "within the positioning window";
}

// Tests and tools read the drive from their own thread while the line's thread runs it.
TEST(RealTimeLineTest, DriveMayBeWatchedFromAnotherThread) {
    TempFolder folder;
    vline::VirtualLine line(vline::TimingMode::RealTime);
    auto drive = std::make_shared<VirtualDrive>(DriveHarness::config(folder.storePath()));
    ASSERT_EQ(line.attach(kDrive, drive), vline::LineResult::Ok);
    ASSERT_EQ(line.loadBusParameters(test_sets::busParameters(9)), vline::LineResult::Ok);
    ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::driveParameters(true)),
              vline::LineResult::Ok);
    ASSERT_EQ(line.setMode(vline::MasterMode::Operate), vline::LineResult::Ok);

    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            const DriveStatus status = drive->status();
            EXPECT_LE(status.position, 2000.0);
            EXPECT_TRUE(drive->parameter(40).has_value());
        }
    });
    Bytes inputs(20);
    for (const std::uint16_t stw : {0x0000, 0x443F, 0x447F}) {
        line.writeOutputs(kDrive, telegram(20, {0x3027, 0, 0, 2000, stw}));
        line.readFreshInputs(kDrive, inputs, std::chrono::milliseconds(100));
        line.readFreshInputs(kDrive, inputs, std::chrono::milliseconds(100));
    }
    drive->injectFault(fault::EncoderFault);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    watcher.join();
    EXPECT_EQ(drive->status().activeFaults, fault::EncoderFault);
}

} // namespace
} // namespace vdrive::test
