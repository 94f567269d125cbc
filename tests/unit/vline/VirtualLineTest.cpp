/*
 * Drives a Fast-mode VirtualLine through LineFixture, stepping it with runCycles or advance, and
 * checks slave start-up, the six diagnosis bytes, the live list, telegram exchange, the master
 * modes, recovery after a lost slave, the watchdog and cycle timing. The EchoDevice counters
 * (exchanges, clears, losses, elapsedMicros) and lastOutputs show what reached the device. The
 * last tests check on bare lines that only one interface holds the line at a time and that bus
 * parameters may not place the master on an occupied address.
 */
#include "LineFixture.h"
#include "PlainSlaveDevice.h"

using namespace vline;
using namespace std::chrono_literals;
using Diagnosis = SlaveDiagnosis;

TEST_F(LineFixture, StartUpRunsParametersThenConfigurationThenDataExchange) {
    // Before the master is on the bus it sees nobody.
    EXPECT_EQ(line.slaveDiagnosis(kDrive), (Diagnosis{0x01, 0x00, 0x00, 0xFF, 0x00, 0x00}));
    EXPECT_FALSE(line.masterStatus().online);

    ASSERT_EQ(line.loadBusParameters(test_sets::busParameters(6)), LineResult::Ok);
    ASSERT_EQ(line.setMode(MasterMode::Stop), LineResult::Ok);
    EXPECT_TRUE(line.masterStatus().online);
    // A slave nobody has parameterised asks for parameters and is not ready.
    EXPECT_EQ(line.slaveDiagnosis(kDrive), (Diagnosis{0x02, 0x05, 0x00, 0xFF, 0x07, 0x93}));

    openSlave();
    EXPECT_EQ(drive->exchanges, 0u);
    line.runCycles(1); // parameters and configuration
    // Byte 3 changes from 0xFF to 1, the master address (FDL_Add) in the loaded bus set.
    EXPECT_EQ(line.slaveDiagnosis(kDrive), (Diagnosis{0x00, 0x04, 0x00, 0x01, 0x07, 0x93}));
    EXPECT_FALSE(line.isInDataExchange(kDrive));
    EXPECT_EQ(drive->exchanges, 0u);

    // readRequest(40) writes 0x10 | (40 >> 8) = 0x10 and 40 = 0x28, so word 0 of the answer reads
    // 0x1028. Word 3 is 1000 + 40 here and 1000 + 47 for PNU 47 later.
    const auto answer = exchange(readRequest(40));
    EXPECT_EQ(drive->exchanges, 1u);
    EXPECT_TRUE(line.isInDataExchange(kDrive));
    EXPECT_EQ(word(answer, 0), 0x1028u);
    EXPECT_EQ(word(answer, 3), 1040u);
    EXPECT_FALSE(line.masterStatus().slavesLost);
}

TEST_F(LineFixture, DiagnosisReportsWhatStoppedTheStartUp) {
    struct Case {
        const char* what;
        std::uint16_t identInSet;
        bool deviceAcceptsParameters;
        bool deviceAcceptsConfiguration;
        Diagnosis expected;
    };
    // A wrong identification number and refused parameters give the same diagnosis, while a
    // refused configuration gives a different byte 0.
    const Case cases[] = {
        {"identification number differs", 0x0794, true, true, {0x42, 0x05, 0x00, 0xFF, 0x07, 0x93}},
        {"device rejects the parameters",
         0x0793,
         false,
         true,
         {0x42, 0x05, 0x00, 0xFF, 0x07, 0x93}},
        {"device rejects the configuration",
         0x0793,
         true,
         false,
         {0x06, 0x05, 0x00, 0xFF, 0x07, 0x93}},
    };
    // The cases run on one line, one after another. openSlave stops the master and loads the empty
    // set before the case's set, so each case starts the slave afresh.
    for (const Case& c : cases) {
        drive->acceptsParameters = c.deviceAcceptsParameters;
        drive->acceptsConfiguration = c.deviceAcceptsConfiguration;
        openSlave(true, test_sets::driveParameters(true, c.identInSet));
        line.runCycles(3);
        EXPECT_EQ(line.slaveDiagnosis(kDrive), c.expected) << c.what;
        EXPECT_FALSE(line.isInDataExchange(kDrive)) << c.what;
        EXPECT_EQ(drive->exchanges, 0u) << c.what;
    }
    // Once the cause is gone the master's next attempt succeeds.
    drive->acceptsParameters = true;
    // The last case loaded the correct ident 0x0793, so clearing the device's refusal is enough
    // for the next attempt.
    drive->acceptsConfiguration = true;
    line.runCycles(2);
    EXPECT_TRUE(line.isInDataExchange(kDrive));
    EXPECT_EQ(line.slaveDiagnosis(kDrive), (Diagnosis{0x00, 0x04, 0x00, 0x01, 0x07, 0x93}));
}

TEST_F(LineFixture, InactiveSlaveIsNeitherStartedNorPolled) {
    // A Sl_Flag of 0x00 in place of the usual 0x80 makes the set inactive.
    openSlave(true, test_sets::driveParameters(true, 0x0793, 0x00));
    line.runCycles(3);
    EXPECT_EQ(line.slaveDiagnosis(kDrive), (Diagnosis{0x02, 0x85, 0x00, 0xFF, 0x07, 0x93}));
    EXPECT_EQ(drive->exchanges, 0u);
}

TEST_F(LineFixture, LiveListShowsEveryStationThatAnswers) {
    ASSERT_EQ(line.addMaster(2, StationKind::MasterInRing), LineResult::Ok);
    ASSERT_EQ(line.addMaster(4, StationKind::MasterNotReady), LineResult::Ok);
    ASSERT_EQ(line.addPlainSlave(7, 0x1234), LineResult::Ok);
    // The second add at address 7 is refused, and 127 is past the highest address allowed.
    EXPECT_EQ(line.addPlainSlave(7, 0x1234), LineResult::AddressInUse);
    EXPECT_EQ(line.addMaster(127, StationKind::MasterInRing), LineResult::InvalidAddress);
    EXPECT_TRUE(line.liveList().empty()) << "an offline master sees nobody";

    openSlave();
    // The list is ordered by address and includes the master itself at 1 and the fixture's drive
    // at 3.
    const std::vector<LiveListEntry> expected = {{1, StationKind::MasterInRing},
                                                 {2, StationKind::MasterInRing},
                                                 {3, StationKind::PassiveSlave},
                                                 {4, StationKind::MasterNotReady},
                                                 {7, StationKind::PassiveSlave}};
    EXPECT_EQ(line.liveList(), expected);

    EXPECT_EQ(line.slaveDiagnosis(7), (Diagnosis{0x02, 0x05, 0x00, 0xFF, 0x12, 0x34}));
    EXPECT_EQ(line.slaveDiagnosis(9), (Diagnosis{0x01, 0x00, 0x00, 0xFF, 0x00, 0x00}));
    // Station 2 is a master, so a diagnosis request to it reports kNotSupported.
    EXPECT_EQ(line.slaveDiagnosis(2)[0], diag::kNotSupported);
    // The master's own address is taken.
    EXPECT_EQ(line.attach(1, std::make_shared<EchoDevice>()), LineResult::AddressInUse);
}

TEST_F(LineFixture, ExchangesTwelveAndTwentyByteTelegrams) {
    // Both lengths run on the same fixture, and startDataExchange reopens the slave with the new
    // set each time.
    for (const bool ppo2 : {true, false}) {
        const std::size_t length = ppo2 ? 20 : 12;
        startDataExchange(ppo2);
        ASSERT_EQ(line.ioLengths(kDrive), (IoLengths{length, length}));
        std::vector<std::uint8_t> outputs = readRequest(47, length);
        for (std::size_t i = 8; i < length; ++i) {
            outputs[i] = static_cast<std::uint8_t>(0xA0 + i);
        }
        const unsigned before = drive->exchanges;
        const auto answer = exchange(outputs);
        EXPECT_EQ(drive->lastOutputs, outputs);
        EXPECT_EQ(word(answer, 0), 0x102Fu);
        EXPECT_EQ(word(answer, 3), 1047u);
        // The device echoes bytes 8 up to the last word, which holds the counter: bytes 8 to 17
        // for 20-byte telegrams and 8 to 9 for 12-byte ones.
        EXPECT_TRUE(std::equal(outputs.begin() + 8, outputs.end() - 2, answer.begin() + 8));
        // The last word has index length / 2 - 1, which is 9 for 20 bytes and 5 for 12.
        EXPECT_EQ(word(answer, length / 2 - 1), before + 1) << "exchange counter";
        EXPECT_EQ(inputs(length), answer) << "same image until the next cycle";

        DataTransferList expected{};
        // The list holds one bit per address, so address 3 is bit 3 of byte 0, which is 0x08.
        expected[0] = 1 << kDrive;
        EXPECT_EQ(line.dataTransferList(), expected);

        std::vector<std::uint8_t> wide(40, 0);
        // A 40-byte buffer receives only the image length, and the result reports both counts.
        const InputRead read = line.readInputs(kDrive, wide);
        EXPECT_EQ(read.copied, length);
        EXPECT_EQ(read.imageLength, length);
        EXPECT_TRUE(read.dataExchange);
        // One byte too many, or two bytes written from offset length - 1, pass the end of the
        // image. Address 5 has no slave.
        EXPECT_EQ(line.writeOutputs(kDrive, std::vector<std::uint8_t>(length + 1)),
                  LineResult::OutOfRange);
        EXPECT_EQ(line.writeOutputs(kDrive, std::vector<std::uint8_t>(2), length - 1),
                  LineResult::OutOfRange);
        EXPECT_EQ(line.writeOutputs(5, outputs), LineResult::NotConfigured);
    }
}

TEST_F(LineFixture, ModesDecideWhatTheSlaveReceives) {
    startDataExchange();
    auto outputs = readRequest(40);
    outputs[8] = 0x55;
    exchange(outputs);
    EXPECT_EQ(drive->lastOutputs[8], 0x55);

    // CLEAR: the slave stays in data exchange with all outputs zero.
    ASSERT_EQ(line.setMode(MasterMode::Clear), LineResult::Ok);
    // Entering Clear calls the device's clear once, yet the outputs written earlier are kept, as
    // the Operate step below shows.
    EXPECT_EQ(drive->clears, 1u);
    exchange(outputs);
    EXPECT_TRUE(line.isInDataExchange(kDrive));
    EXPECT_EQ(drive->lastOutputs, std::vector<std::uint8_t>(20, 0));

    // STOP: no data exchange; the slave has lost its master.
    ASSERT_EQ(line.setMode(MasterMode::Stop), LineResult::Ok);
    EXPECT_EQ(drive->losses, 1u);
    const unsigned exchanges = drive->exchanges;
    line.runCycles(3);
    EXPECT_EQ(drive->exchanges, exchanges);
    EXPECT_EQ(line.dataTransferList(), DataTransferList{});
    EXPECT_EQ(line.slaveDiagnosis(kDrive)[1] & diag::kPrmReq, diag::kPrmReq);

    // OPERATE again: start-up, then the outputs that were written.
    ASSERT_EQ(line.setMode(MasterMode::Operate), LineResult::Ok);
    line.runCycles(2);
    EXPECT_EQ(drive->lastOutputs, outputs);
    EXPECT_EQ(line.setMode(MasterMode::Offline), LineResult::Ok);
    EXPECT_TRUE(line.liveList().empty());

    struct ModeCode {
        std::uint8_t code;
        std::optional<MasterMode> mode;
    };
    // Only the codes 0x00, 0x40, 0x80 and 0xC0 map to modes; 0x41 and 0xFF give nullopt.
    for (const ModeCode m : {ModeCode{0x00, MasterMode::Offline}, ModeCode{0x40, MasterMode::Stop},
                             ModeCode{0x80, MasterMode::Clear}, ModeCode{0xC0, MasterMode::Operate},
                             ModeCode{0x41, std::nullopt}, ModeCode{0xFF, std::nullopt}}) {
        EXPECT_EQ(masterModeFromCode(m.code), m.mode) << int(m.code);
    }

    VirtualLine fresh(TimingMode::Fast);
    // A line that has never had bus parameters refuses Operate.
    EXPECT_EQ(fresh.setMode(MasterMode::Operate), LineResult::NoBusParameters);
}

TEST_F(LineFixture, RestartedSlaveComesBackByItselfOrThroughAMasterRestart) {
    // The second round starts from what the first left; startDataExchange reopens the slave before
    // each round.
    for (const bool automatic : {true, false}) {
        line.setAutomaticRecovery(automatic);
        startDataExchange();
        line.runCycles(1);
        ASSERT_TRUE(line.isInDataExchange(kDrive));
        const unsigned losses = drive->losses;

        drive->restartRequested = true; // e.g. a reset through the parameter channel
        line.runCycles(1);              // the restart shows after this cycle's exchange
        EXPECT_TRUE(line.masterStatus().slavesLost);
        EXPECT_EQ(line.slaveDiagnosis(kDrive)[0], diag::kStationNotReady);
        // Cycle two after the restart takes the slave out of data exchange. In cycle three it
        // returns only if automatic recovery is on, and otherwise slavesLost stays set.
        line.runCycles(1);
        EXPECT_FALSE(line.isInDataExchange(kDrive));
        line.runCycles(1);
        EXPECT_EQ(line.isInDataExchange(kDrive), automatic);
        EXPECT_EQ(line.masterStatus().slavesLost, !automatic);
        EXPECT_EQ(drive->losses, losses) << "the device restarted itself, it lost no master";

        // What the program does when the master reports lost slaves.
        line.setMode(MasterMode::Stop);
        line.setMode(MasterMode::Clear);
        line.setMode(MasterMode::Operate);
        // The Stop, Clear, Operate sequence clears slavesLost at once, and two cycles then redo
        // parameters and configuration.
        EXPECT_FALSE(line.masterStatus().slavesLost);
        line.runCycles(2);
        EXPECT_TRUE(line.isInDataExchange(kDrive));
    }
}

TEST_F(LineFixture, LoadingTheSlaveAgainBringsItBackAndTheEmptySetRemovesIt) {
    // Without automatic recovery the slave stays out after leaveDataExchange, which counts as one
    // loss on the device.
    line.setAutomaticRecovery(false);
    startDataExchange();
    line.leaveDataExchange(kDrive);
    line.runCycles(3);
    EXPECT_FALSE(line.isInDataExchange(kDrive));
    EXPECT_EQ(drive->losses, 1u);
    EXPECT_TRUE(line.masterStatus().slavesLost);

    ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::driveParameters(true)), LineResult::Ok);
    // Loading the set again clears slavesLost at once, before any cycle has run.
    EXPECT_FALSE(line.masterStatus().slavesLost);
    line.runCycles(2);
    EXPECT_TRUE(line.isInDataExchange(kDrive));

    ASSERT_EQ(line.loadSlaveParameters(kDrive, test_sets::kEmptySlaveSet), LineResult::Ok);
    // The empty set removes the slave, which costs the device its master a second time and makes
    // writes to it NotConfigured.
    EXPECT_EQ(drive->losses, 2u);
    EXPECT_EQ(line.writeOutputs(kDrive, readRequest(40)), LineResult::NotConfigured);
    EXPECT_EQ(line.slaveDiagnosis(kDrive)[3], 0xFF);

    std::vector<std::uint8_t> bad = test_sets::driveParameters(true);
    // Slave_Para_Len 36 no longer matches the 37-byte set. Address 1 is the master's, and 126 is
    // refused for a slave.
    bad[1] = 36;
    EXPECT_EQ(line.loadSlaveParameters(kDrive, bad), LineResult::InvalidParameterSet);
    EXPECT_EQ(line.loadSlaveParameters(1, test_sets::driveParameters(true)),
              LineResult::InvalidAddress);
    EXPECT_EQ(line.loadSlaveParameters(126, test_sets::driveParameters(true)),
              LineResult::InvalidAddress);
}

TEST_F(LineFixture, WatchdogDropsTheSlaveWhenPollsComeTooSeldom) {
    struct Case {
        std::uint8_t factor; // both factors: watchdog time 10 ms x factor x factor
        bool staysInDataExchange;
    };
    line.setAutomaticRecovery(false);
    // The program's bus parameters poll every 50 ms.
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        auto set = test_sets::driveParameters(true);
        set[18] = 0x08; // Station_Status: watchdog on
        set[19] = c.factor;
        set[20] = c.factor;
        const unsigned losses = drive->losses;
        openSlave(true, set);
        line.runCycles(4);
        EXPECT_EQ(line.isInDataExchange(kDrive), c.staysInDataExchange);
        EXPECT_EQ(drive->losses > losses, !c.staysInDataExchange);
        if (c.staysInDataExchange) {
            EXPECT_EQ(line.slaveDiagnosis(kDrive)[1], diag::kAlwaysOne | diag::kWatchdogOn);
        }
    }
}

TEST_F(LineFixture, EveryCycleLetsTheDevicesTimeAdvance) {
    startDataExchange();
    // A Min_Slave_Interval of 500 gives the 50 ms cycle.
    EXPECT_EQ(line.cycleTime(), 50ms);
    const long long before = drive->elapsedMicros;
    const std::uint64_t cycles = line.cycleCount();
    // 120 ms holds two 50 ms cycles and leaves 20 ms over.
    line.advance(120ms);
    EXPECT_EQ(line.cycleCount(), cycles + 2);
    line.advance(30ms); // with the 20 ms left over, one more cycle
    EXPECT_EQ(line.cycleCount(), cycles + 3);
    // Three cycles of 50 ms equal the 150 ms advanced, so the device's time covers exactly the
    // cycles run.
    EXPECT_EQ(drive->elapsedMicros - before, 150'000);

    // Offline the devices still get their time, in coarse steps.
    line.setMode(MasterMode::Offline);
    const long long offlineBefore = drive->elapsedMicros;
    line.advance(100ms);
    EXPECT_EQ(drive->elapsedMicros - offlineBefore, 100'000);

    VirtualLine realTime(TimingMode::RealTime);
    // In RealTime mode the line cycles by itself, so both manual steps are refused.
    EXPECT_EQ(realTime.runCycles(1), LineResult::NotInFastMode);
    EXPECT_EQ(realTime.advance(1ms), LineResult::NotInFastMode);
}

TEST(VirtualLineOwnershipTest, OneInterfaceHoldsTheLineAtATime) {
    VirtualLine line(TimingMode::Fast);
    // acquire returns a non-zero handle, or 0 while the line is held by anyone. release frees the
    // line only for the current handle.
    const std::uint64_t first = line.acquire("ifak");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(line.owner(), "ifak");
    EXPECT_EQ(line.acquire("ifak"), 0u) << "a second card user is refused, even of one family";
    EXPECT_EQ(line.acquire("softing"), 0u);
    EXPECT_FALSE(line.release(first + 1));
    EXPECT_TRUE(line.release(first));
    EXPECT_EQ(line.owner(), "");
    const std::uint64_t second = line.acquire("softing");
    EXPECT_NE(second, 0u);
    // Each acquire gets a new handle, so a handle kept from an earlier hold cannot free a later
    // one.
    EXPECT_NE(second, first);
    EXPECT_FALSE(line.release(first)) << "an old handle frees nothing";
}

TEST(VirtualLineStationsTest, BusParametersMustNotPutTheMasterOnAStation) {
    VirtualLine line(TimingMode::Fast);
    ASSERT_EQ(line.addPlainSlave(1, 0x1111), LineResult::Ok);
    // The bus set puts the master at FDL_Add 1, where the plain slave already sits.
    EXPECT_EQ(line.loadBusParameters(test_sets::busParameters(6)), LineResult::AddressInUse);
    auto bad = test_sets::busParameters(5);
    // Baud-rate code 5 is refused here too, as in BusParametersTest.
    EXPECT_EQ(line.loadBusParameters(bad), LineResult::InvalidParameterSet);
    // Detaching the slave frees address 1, so the same bus set then loads.
    line.detach(1);
    EXPECT_EQ(line.loadBusParameters(test_sets::busParameters(6)), LineResult::Ok);
}
