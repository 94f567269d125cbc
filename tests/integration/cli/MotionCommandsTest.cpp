#include "CliTestSupport.h"

#include "ControlWord.h"
#include "LookupText.h"
#include "StatusWordBits.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

using Motion = CliTest;

constexpr std::uint16_t kStartBit = control_word::kEnableOperation;
constexpr std::uint16_t kFollowingError = 2;

vdrive::DriveStatus DriveStatus() {
    return vdrive::EmbeddedLine::drive()->status();
}

// The first line of a message, without the usage that follows a wrong command line.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n') + 1);
}

TEST_F(Motion, MoveReachesItsTargetWithTheSpeedWrittenAndLeavesTheStartBitCleared) {
    const auto start = static_cast<std::int32_t>(std::lround(DriveStatus().position));
    const std::int32_t target = start + 1200;
    const CliRun run = RunCli({"move", std::to_string(target), "--speed", "50", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const QJsonObject result = run.json();
    EXPECT_EQ(result.value(QStringLiteral("result")).toString(), QStringLiteral("reached"));
    EXPECT_EQ(result.value(QStringLiteral("target")).toInt(), target);
    EXPECT_EQ(result.value(QStringLiteral("speed")).toInt(), 50);
    // Static friction may hold the axis a little short, within the positioning window of 10.
    EXPECT_LE(std::abs(result.value(QStringLiteral("position")).toInt() - target), 10);
    EXPECT_LT(std::abs(DriveStatus().position - target), 10.0);
    EXPECT_EQ(DriveValue(39), target);
    EXPECT_EQ(DriveValue(41), 8192);
    EXPECT_EQ(recorder->lastWord(1) & kStartBit, 0);

    // The first run switched the drive off again before it left the bus: no ack needed.
    const CliRun people = RunCli({"move", std::to_string(start)});
    EXPECT_EQ(people.status, 0) << people.err;
    const std::string prefix = "target reached: position ";
    ASSERT_EQ(people.out.rfind(prefix, 0), 0u) << people.out;
    EXPECT_LE(std::abs(std::stoi(people.out.substr(prefix.size())) - start), 10) << people.out;
    EXPECT_LT(std::abs(DriveStatus().position - start), 10.0);
}

// The control words of the exchanges from the given one on, each once as long as it stands.
std::vector<std::uint16_t> ControlWordsFrom(const ExchangeRecorder& recorder, std::size_t from) {
    std::vector<std::uint16_t> words;
    const std::vector<ExchangeRecorder::Exchange> exchanges = recorder.exchanges();
    for (std::size_t i = from; i < exchanges.size(); ++i) {
        if (words.empty() || words.back() != exchanges[i].controlWord) {
            words.push_back(exchanges[i].controlWord);
        }
    }
    return words;
}

// A move switches the drive on; before the interface leaves the bus it switches it off in order:
// start bit cleared, then the switch-on bit, until the drive is ready to switch on; then "AUS 2"
// leaves it inhibiting switching on, as it was found. So the drive has no lost master to report
// and the next motion command, or any other, runs without an ack.
TEST_F(Motion, AMoveSwitchesTheDriveOffInOrderBeforeLeavingTheBus) {
    ASSERT_EQ(DriveStatus().state, vdrive::DeviceState::SwitchingOnInhibited);
    const auto start = static_cast<std::int32_t>(std::lround(DriveStatus().position));
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"move", std::to_string(start + 400)},
          std::vector<std::string>{"move", std::to_string(start)}}) {
        const std::size_t from = recorder->exchangeCount();
        const CliRun run = RunCli(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::uint16_t> words = ControlWordsFrom(*recorder, from);
        ASSERT_GE(words.size(), 4u);
        const std::vector<std::uint16_t> end(words.end() - 4, words.end());
        EXPECT_EQ(end, (std::vector<std::uint16_t>{0x447F, 0x446F, 0x446E, 0x446D}))
            << "start, start bit cleared, switch-on bit cleared, AUS 2";
        EXPECT_EQ(DriveStatus().state, vdrive::DeviceState::SwitchingOnInhibited);
        EXPECT_EQ(DriveStatus().activeFaults, 0);
    }
    EXPECT_LT(std::abs(DriveStatus().position - start), 1.0);
    // A command that only reads does not switch the drive on and leaves nothing to report.
    ASSERT_EQ(RunCli({"read", "40"}).status, 0);
    EXPECT_EQ(DriveStatus().activeFaults, 0);
    EXPECT_EQ(RunCli({"move", std::to_string(start + 100)}).status, 0);
}

TEST_F(Motion, RunBlockRunsTheLoadedBlockToItsTarget) {
    const fs::path dir = fs::path(testing::TempDir()) / "RunBlockRunsTheLoadedBlockToItsTarget";
    fs::create_directories(dir);
    const auto start = static_cast<std::int32_t>(std::lround(DriveStatus().position));
    const std::int32_t target = start + 1500;
    std::ofstream file(dir / "table.ref");
    file << "[RefValue]\n";
    for (int row = 2; row <= 21; ++row) {
        // Block 1: absolute position, stop after it; the others as the drive may hold them.
        const bool first = row == 2;
        file << row << "/0=" << row - 1 << '\n'
             << row << "/1=" << (first ? target : 0) << '\n'
             << row << "/2=1\n"
             << row << "/3=" << (first ? 0x21 : 0x20) << '\n'
             << row << "/4=2000\n"
             << row << "/5=20000\n"
             << row << "/6=20000\n"
             << row << "/7=6000\n";
    }
    file.close();
    const CliRun load = RunCli({"blocks", "load", (dir / "table.ref").string()});
    ASSERT_EQ(load.status, 0) << load.err;

    const CliRun run = RunCli({"run-block", "1", "--timeout", "30", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json().value(QStringLiteral("block")).toInt(), 1);
    EXPECT_EQ(run.json().value(QStringLiteral("result")).toString(), QStringLiteral("reached"));
    EXPECT_LT(std::abs(DriveStatus().position - target), 1.0);
    // The block ran from the table, not as a task to parameter 39.
    EXPECT_NE(DriveValue(39), target);
    EXPECT_EQ(recorder->lastWord(1) & kStartBit, 0);
    EXPECT_EQ(recorder->lastWord(6), 0) << "no block stays selected";
    EXPECT_EQ(DriveStatus().activeFaults, 0) << "switched off before leaving the bus";
}

// A block asking more of motor 563 than its current limit carries: the speed-proportional
// friction of 10000 units/s needs more than the block's 4000 mA, so the current stands at the
// limit, above the rated 3000 mA, until the output stage's protection trips after FET_prot_time.
TEST_F(Motion, AnOverloadBlockEndsInTheOverCurrentFaultWithItsText) {
    const fs::path dir = fs::path(testing::TempDir()) / "AnOverloadBlockEndsInTheOverCurrentFault";
    fs::create_directories(dir);
    std::ofstream file(dir / "table.ref");
    file << "[RefValue]\n";
    for (int row = 2; row <= 21; ++row) {
        const bool first = row == 2;
        file << row << "/0=" << row - 1 << '\n'
             << row << "/1=0\n"
             << row << "/2=" << (first ? 20000 : 1) << '\n'
             << row << "/3=" << (first ? 0x20 : 0x21) << '\n'
             << row << "/4=" << (first ? 10000 : 2000) << '\n'
             << row << "/5=50000\n"
             << row << "/6=50000\n"
             << row << "/7=" << (first ? 4000 : 6000) << '\n';
    }
    file.close();
    ASSERT_EQ(RunCli({"blocks", "load", (dir / "table.ref").string()}).status, 0);

    const CliRun run = RunCli({"run-block", "1", "--timeout", "30", "--json"});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string text = LookupText(0, QStringLiteral("Fehler-16")).toStdString();
    EXPECT_EQ(run.err.rfind(
                  "trelvik-cli run-block: the drive reports fault 16: " + text + " (position ", 0),
              0u)
        << run.err;
    EXPECT_EQ(run.json().value(QStringLiteral("fault")).toInt(), 16);
    EXPECT_EQ(run.json().value(QStringLiteral("faultText")).toString().toStdString(), text);
    EXPECT_EQ(DriveStatus().activeFaults, 16);
}

// A target far away at 1 % speed: the wait gives up, the drive stops, and the last control word
// that reached it has the start bit cleared.
TEST_F(Motion, ATimeOutStopsTheDriveWithTheStartBitCleared) {
    const CliRun run = RunCli({"move", "1000000", "--speed", "1", "--timeout", "0.5"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err.rfind("trelvik-cli move: no \"target reached\" within 0.5 s (position ", 0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("); the start bit is cleared\n"), std::string::npos) << run.err;
    EXPECT_EQ(recorder->lastWord(1) & kStartBit, 0);
    EXPECT_EQ(DriveStatus().statusWord & status_word::kTraversingJobActive, 0);
    EXPECT_GT(DriveStatus().position, 0.0) << "the drive had started";
}

// Runs the command while a second thread waits until the drive has moved off and then acts.
CliRun RunWhileMoving(const std::vector<std::string>& arguments,
                      const std::function<void()>& action) {
    std::atomic<bool> done = false;
    std::thread actor([&] {
        while (!done && DriveStatus().position < 100.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!done) {
            action();
        }
    });
    const CliRun run = RunCli(arguments);
    done = true;
    actor.join();
    return run;
}

// The drive drops out of the cyclic exchange while it moves; the master starts it again, and it
// comes back with the fault of the lost master. The wait ends with that fault, and the stop after
// it reaches the drive.
TEST_F(Motion, ADriveThatLeavesTheDataExchangeEndsTheWaitWithItsFault) {
    const CliRun run = RunWhileMoving({"move", "1000000", "--speed", "1", "--timeout", "60"}, [] {
        vdrive::EmbeddedLine::line().leaveDataExchange(vdrive::EmbeddedLine::config().driveAddress);
    });
    EXPECT_EQ(run.status, 1);
    const std::string text = LookupText(0, QStringLiteral("Fehler-8")).toStdString();
    EXPECT_EQ(
        run.err.rfind("trelvik-cli move: the drive reports fault 8: " + text + " (position ", 0),
        0u)
        << run.err;
    EXPECT_EQ(recorder->lastWord(1) & kStartBit, 0);
    EXPECT_EQ(DriveStatus().statusWord & status_word::kTraversingJobActive, 0);
}

// The drive is gone from the line in the middle of the move: the first request that goes
// unanswered ends the wait as no connection.
TEST_F(Motion, ADriveGoneFromTheLineEndsTheWaitAsNoConnection) {
    const CliRun run = RunWhileMoving({"move", "1000000", "--speed", "1", "--timeout", "60"}, [] {
        vdrive::EmbeddedLine::line().detach(vdrive::EmbeddedLine::config().driveAddress);
    });
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "trelvik-cli move: parameter 40: the drive did not answer\n");
}

TEST_F(Motion, CtrlCDuringTheWaitStopsTheDrive) {
    int positionReads = 0;
    const auto drive = ScriptedDrive::Install([&](int parameter, std::span<std::uint8_t>) {
        if (parameter == 40 && ++positionReads == 20) {
            interruption::request();
        }
    });
    const CliRun run = RunCli({"move", "1000000", "--speed", "1"});
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "trelvik-cli move: interrupted; the drive's start bit is cleared\n");
    EXPECT_EQ(drive->lastWord(1) & kStartBit, 0);
    EXPECT_EQ(DriveStatus().statusWord & status_word::kTraversingJobActive, 0);
}

TEST_F(Motion, AFaultEndsTheWaitWithItsText) {
    ASSERT_TRUE(vdrive::EmbeddedLine::drive()->injectFault(kFollowingError));
    const CliRun run = RunCli({"move", "500", "--json"});
    EXPECT_EQ(run.status, 1);
    const std::string text = LookupText(0, QStringLiteral("Fehler-2")).toStdString();
    EXPECT_EQ(run.err, "trelvik-cli move: the drive reports fault 2: " + text +
                           " (position 0); the start bit is cleared\n");
    EXPECT_EQ(run.json().value(QStringLiteral("result")).toString(), QStringLiteral("fault"));
    EXPECT_EQ(run.json().value(QStringLiteral("fault")).toInt(), kFollowingError);
    EXPECT_EQ(run.json().value(QStringLiteral("faultText")).toString().toStdString(), text);
    EXPECT_EQ(recorder->lastWord(1) & kStartBit, 0);
}

TEST_F(Motion, BadArgumentsAreNamedAndNothingIsSent) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"move"}, "trelvik-cli move: TARGET is missing\n"},
        {{"move", "ten"},
         "trelvik-cli move: \"ten\" is not allowed, expected a whole number of position units\n"},
        {{"move", "10", "20"}, "trelvik-cli move: \"20\" is one argument too many\n"},
        {{"move", "10", "--speed", "200"},
         "trelvik-cli move: --speed: \"200\" is not allowed, expected 0 … 199\n"},
        {{"move", "10", "--speed"}, "trelvik-cli move: --speed needs a value\n"},
        {{"move", "10", "--timeout", "0"},
         "trelvik-cli move: --timeout: \"0\" is not allowed, expected seconds above 0\n"},
        {{"move", "10", "--fast"}, "trelvik-cli move: unknown option --fast\n"},
        {{"run-block", "0"},
         "trelvik-cli run-block: \"0\" is not allowed, expected a block 1 to 20\n"},
        {{"run-block", "21"},
         "trelvik-cli run-block: \"21\" is not allowed, expected a block 1 to 20\n"},
        {{"run-block", "1", "--speed", "5"}, "trelvik-cli run-block: unknown option --speed\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(FirstLine(run.err), c.message);
    }
    EXPECT_EQ(recorder->exchangeCount(), 0u);
}

} // namespace
