#include "LineFixture.h"

using namespace vline;

namespace {
constexpr std::size_t kCounterWord = 9; // the echo device's exchange counter in PPO2
} // namespace

TEST_F(LineFixture, DroppedAnswersLeaveTheOldImageAndNoDataExchange) {
    startDataExchange();
    const unsigned counter = word(exchange(readRequest(40)), kCounterWord);
    ASSERT_EQ(line.dropAnswers(kDrive, 2), LineResult::Ok);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(word(exchange(readRequest(40)), kCounterWord), counter);
        EXPECT_FALSE(line.isInDataExchange(kDrive));
        std::vector<std::uint8_t> buffer(20);
        EXPECT_FALSE(line.readInputs(kDrive, buffer).dataExchange);
    }
    // The requests reached the slave; only its answers were lost.
    EXPECT_EQ(word(exchange(readRequest(40)), kCounterWord), counter + 3);
    EXPECT_TRUE(line.isInDataExchange(kDrive));
    EXPECT_FALSE(line.masterStatus().slavesLost);
}

TEST_F(LineFixture, DelayedAnswersReachTheMasterCyclesLate) {
    startDataExchange();
    const unsigned k = word(exchange(readRequest(40)), kCounterWord);
    ASSERT_EQ(line.delayAnswers(kDrive, 2), LineResult::Ok);
    const unsigned expected[] = {k, k, k + 1, k + 2};
    for (const unsigned e : expected) {
        EXPECT_EQ(word(exchange(readRequest(40)), kCounterWord), e);
        EXPECT_TRUE(line.isInDataExchange(kDrive));
    }
    line.delayAnswers(kDrive, 0);
    EXPECT_EQ(word(exchange(readRequest(40)), kCounterWord), k + 5);
}

TEST_F(LineFixture, ParameterErrorAnswersTheNextNewRequest) {
    startDataExchange();
    exchange(std::vector<std::uint8_t>(20, 0)); // no request standing
    ASSERT_EQ(line.injectParameterError(kDrive, 17), LineResult::Ok);
    EXPECT_EQ(word(exchange(std::vector<std::uint8_t>(20, 0)), 0), 0u) << "no request, no error";

    auto request = readRequest(40);
    request[2] = 0x01; // IND 0x0100
    for (int repeat = 0; repeat < 2; ++repeat) {
        const auto answer = exchange(request);
        EXPECT_EQ(word(answer, 0), 0x7028u);
        EXPECT_EQ(word(answer, 1), 0x0100u);
        EXPECT_EQ(word(answer, 2), 0u);
        EXPECT_EQ(word(answer, 3), 17u);
    }
    EXPECT_EQ(word(exchange(readRequest(41)), 0), 0x1029u) << "the error was for one request";

    // Armed while a request stands, the error waits for the next new one.
    line.injectParameterError(kDrive, 5);
    EXPECT_EQ(word(exchange(readRequest(41)), 0), 0x1029u);
    const auto answer = exchange(readRequest(42));
    EXPECT_EQ(word(answer, 0), 0x702Au);
    EXPECT_EQ(word(answer, 3), 5u);
}

TEST_F(LineFixture, CorruptedTelegramKeepsItsLengthButNotItsContent) {
    startDataExchange();
    const auto normal = exchange(readRequest(40));
    line.corruptNextTelegram(kDrive);
    std::vector<std::uint8_t> corrupted(40, 0);
    line.writeOutputs(kDrive, readRequest(40));
    const InputRead read = line.readInputs(kDrive, corrupted);
    EXPECT_EQ(read.copied, 20u);
    EXPECT_TRUE(read.dataExchange);
    EXPECT_EQ(word(corrupted, 0), 0xEFD7u) << "0x1028 with every bit flipped";
    EXPECT_NE(std::vector(corrupted.begin(), corrupted.begin() + 20), normal);
    EXPECT_EQ(word(exchange(readRequest(40)), 0), 0x1028u) << "only one telegram";
}

TEST_F(LineFixture, LeavingDataExchangeEndsUntilTheMasterStartsTheSlaveAgain) {
    startDataExchange();
    ASSERT_EQ(line.leaveDataExchange(kDrive), LineResult::Ok);
    line.runCycles(1);
    EXPECT_FALSE(line.isInDataExchange(kDrive));
    EXPECT_EQ(drive->losses, 1u);
    EXPECT_EQ(line.slaveDiagnosis(kDrive)[1] & diag::kPrmReq, diag::kPrmReq);
    line.runCycles(2); // a real master parameterises it again by itself
    EXPECT_TRUE(line.isInDataExchange(kDrive));
}

TEST_F(LineFixture, FaultsNeedASlaveAtTheAddress) {
    EXPECT_EQ(line.dropAnswers(9, 1), LineResult::NoStation);
    EXPECT_EQ(line.delayAnswers(9, 1), LineResult::NoStation);
    EXPECT_EQ(line.leaveDataExchange(9), LineResult::NoStation);
    EXPECT_EQ(line.injectParameterError(9, 1), LineResult::NoStation);
    EXPECT_EQ(line.corruptNextTelegram(9), LineResult::NoStation);
}
