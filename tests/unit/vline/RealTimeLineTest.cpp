/*
 * Runs a VirtualLine in RealTime mode, where the line cycles by itself and runCycles and advance
 * are not used, and checks cyclic exchange and access from several threads at once. The helpers
 * load the program's bus set with a shorter Min_Slave_Interval, open the drive at address 3 with
 * Stop, Clear and Operate in that order, and poll readFreshInputs until the slave reports data
 * exchange. The tests then check the echoed bytes, the rising exchange counter and the devices'
 * elapsed time, and show that concurrent transactions, status reads and master restarts leave the
 * line running.
 */
#include "EchoDevice.h"
#include "ProgramParameterSets.h"
#include "VirtualLine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vline;
using namespace std::chrono_literals;

namespace {

constexpr std::uint8_t kDrive = 3;

// The program's bus parameters with a Min_Slave_Interval of 2 ms, so the test runs many cycles.
std::vector<std::uint8_t> quickBusParameters() {
    // Min_Slave_Interval sits at offsets 20 and 21, high byte first. It is 500 in the program's
    // set, which gives a 50 ms cycle, and 20 here, which gives the 2 ms cycle checked below.
    auto set = test_sets::busParameters(6);
    set[20] = 0;
    set[21] = 20;
    return set;
}

void startSlave(VirtualLine& line) {
    ASSERT_EQ(line.loadBusParameters(quickBusParameters()), LineResult::Ok);
    ASSERT_EQ(line.setMode(MasterMode::Stop), LineResult::Ok);
    ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::driveParameters(true)), LineResult::Ok);
    ASSERT_EQ(line.setMode(MasterMode::Clear), LineResult::Ok);
    ASSERT_EQ(line.setMode(MasterMode::Operate), LineResult::Ok);
}

unsigned counterOf(const std::vector<std::uint8_t>& inputs) {
    // The echo device puts an exchange counter in the last word of a 20-byte telegram, bytes 18
    // and 19, high byte first.
    return static_cast<unsigned>(inputs[18] << 8 | inputs[19]);
}

// Fresh reads until the slave is in data exchange (a few cycles), bounded.
bool waitForDataExchange(VirtualLine& line) {
    std::vector<std::uint8_t> buffer(20);
    // The wait is bounded to 200 reads of at most 500 ms each, and it returns at the first read
    // that reports data exchange.
    for (int i = 0; i < 200; ++i) {
        if (line.readFreshInputs(kDrive, buffer, 500ms).dataExchange) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(RealTimeLineTest, RunsCyclicExchangeByItself) {
    VirtualLine line(TimingMode::RealTime);
    auto drive = std::make_shared<EchoDevice>();
    ASSERT_EQ(line.attach(kDrive, drive), LineResult::Ok);
    startSlave(line);
    EXPECT_EQ(line.cycleTime(), 2ms);
    ASSERT_TRUE(waitForDataExchange(line));

    std::vector<std::uint8_t> outputs(20, 0);
    outputs[8] = 0x12;
    outputs[9] = 0x34;
    ASSERT_EQ(line.writeOutputs(kDrive, outputs), LineResult::Ok);

    std::vector<std::uint8_t> first(20);
    std::vector<std::uint8_t> second(20);
    // Each fresh read waits for a new cycle. The echoed bytes are checked on the second read,
    // which comes from a cycle after the one the first read saw.
    InputRead read = line.readFreshInputs(kDrive, first, 1s);
    ASSERT_TRUE(read.fresh);
    read = line.readFreshInputs(kDrive, second, 1s);
    ASSERT_TRUE(read.fresh);
    EXPECT_TRUE(read.dataExchange);
    EXPECT_EQ(second[8], 0x12);
    EXPECT_EQ(second[9], 0x34);
    EXPECT_GT(counterOf(second), counterOf(first)) << "each fresh read sees a later cycle";
    // The devices' time follows the cycles.
    EXPECT_GE(drive->elapsedMicros.load(), 2'000LL * counterOf(second));
}

TEST(RealTimeLineTest, ThreeBusThreadsAtOnce) {
    VirtualLine line(TimingMode::RealTime);
    auto drive = std::make_shared<EchoDevice>();
    ASSERT_EQ(line.attach(kDrive, drive), LineResult::Ok);
    // The plain slave at address 5 gets no parameter set, so it is only another station on the bus
    // while the threads run.
    ASSERT_EQ(line.addPlainSlave(5, 0x1234), LineResult::Ok);
    startSlave(line);
    ASSERT_TRUE(waitForDataExchange(line));

    // The flag is atomic because both transaction threads may set it.
    std::atomic<bool> failed{false};
    // Like the program's user-interface, cyclic and block-table threads: parameter
    // transactions, status reads and a master restart, all at the same time.
    auto transactions = [&](unsigned pnu) {
        for (unsigned i = 0; i < 40; ++i) {
            std::vector<std::uint8_t> request(20, 0);
            request[0] = static_cast<std::uint8_t>(0x10 | pnu >> 8);
            request[1] = static_cast<std::uint8_t>(pnu & 0xFF);
            if (line.writeOutputs(kDrive, request) != LineResult::Ok) {
                failed = true;
            }
            std::vector<std::uint8_t> answer(20);
            // The answer is not checked; the read only paces the loop to one cycle or the 200 ms
            // limit.
            line.readFreshInputs(kDrive, answer, 200ms);
        }
    };
    auto observer = [&] {
        for (unsigned i = 0; i < 200; ++i) {
            line.slaveDiagnosis(kDrive);
            line.dataTransferList();
            line.liveList();
            line.masterStatus();
            line.cycleTiming();
            // At i = 0, 50, 100 and 150 the observer injects a parameter error, drops one answer
            // and restarts the master, while the other threads keep writing.
            if (i % 50 == 0) {
                line.injectParameterError(kDrive, 3);
                line.dropAnswers(kDrive, 1);
                line.setMode(MasterMode::Stop);
                line.setMode(MasterMode::Clear);
                line.setMode(MasterMode::Operate);
            }
            std::this_thread::sleep_for(1ms);
        }
    };
    std::thread a(transactions, 40u);
    std::thread b(transactions, 952u);
    std::thread c(observer);
    a.join();
    b.join();
    c.join();
    EXPECT_FALSE(failed);
    EXPECT_TRUE(waitForDataExchange(line)) << "the line still runs afterwards";
}
