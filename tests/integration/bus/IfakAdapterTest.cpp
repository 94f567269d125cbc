/*
 * Drives TProfiifak against a FakeIfakCard and checks the command blocks, reports and dialogs each
 * adapter operation produces: opening with device records and baud-rate timing, loading slave
 * parameter sets, reading the ident number, scanning the live list, cyclic transfer and a card
 * that stops reporting. The fixture's adapter works on the fixture's card; tests that need other
 * settings build a fresh card and adapter inside a loop, and the fresh card is the one answering
 * until it is destroyed at the end of its iteration.
 */
#include "ExpectedParameterSets.h"
#include "FakeIfakCard.h"
#include "LookupText.h"
#include "RecordingScanGrid.h"
#include "ScriptedDialogService.h"
#include "TProfiifak.h"
#include "Texts.h"

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<std::pair<int, int>>;

class IfakAdapterTest : public testing::Test {
protected:
    IfakAdapterTest() {
        adapter.links().dialogs = &dialogs;
        Texts::setLanguage(0);
        // Baud code 9, which the first test expects to open with timing {100, 0}.
        adapter.setBaudRateCode(9);
    }

    // Declared before adapter, so the card is constructed first and destroyed last and stays the
    // current card for the adapter's whole life.
    FakeIfakCard card;
    ScriptedDialogService dialogs;
    TProfiifak adapter{card.functions()};
};

TEST_F(IfakAdapterTest, OpenInterfaceHandsTheCardItsDeviceRecordsAndTakesTheBaudRateTiming) {
    struct Case {
        int baudRate;
        int result;
        TransactionTiming timing;
    };
    // Codes 5, 10 and -1 fail with 99 while still expecting timing {100, 2}; the other codes open
    // with 0.
    const Case cases[] = {{0, 0, {200, 5}},   {1, 0, {100, 5}},  {4, 0, {100, 2}},
                          {5, 99, {100, 2}},  {6, 0, {100, 2}},  {9, 0, {100, 0}},
                          {10, 99, {100, 2}}, {-1, 99, {100, 2}}};
    for (const Case& c : cases) {
        FakeIfakCard fresh;
        TProfiifak ifak(fresh.functions());
        ifak.setBaudRateCode(c.baudRate);
        EXPECT_EQ(ifak.OpenInterface(), c.result) << c.baudRate;
        EXPECT_EQ(ifak.timing(), c.timing) << c.baudRate;
        // The same 448 records are expected for every code, failed ones included, all zero except
        // bytes 12, 14 and 15.
        std::vector<std::uint8_t> records(448, 0);
        records[12] = 19;
        records[14] = 0xE8;
        records[15] = 0x03;
        EXPECT_EQ(fresh.deviceRecords, records);
        EXPECT_EQ(fresh.deviceMask, 1u);
    }
}

TEST_F(IfakAdapterTest, AFailedInitDllAnswersTheDevicesResultByteAndLeavesTheCardAlone) {
    card.initResult = 1;
    card.initResultByte = 10;
    // InitDll fails with 1, yet OpenInterface answers the device result byte 10, and the later
    // close resets nothing.
    EXPECT_EQ(adapter.OpenInterface(), 10);
    EXPECT_EQ(adapter.CloseInterface(), 0);
    EXPECT_EQ(card.resets, 0);

    card.initResultByte = 0; // a failure without a result byte is still a failure
    EXPECT_EQ(adapter.OpenInterface(), 1);
}

TEST_F(IfakAdapterTest, OnlyTheAdapterThatOpenedTheCardResetsIt) {
    // Closing twice resets the card only once.
    ASSERT_EQ(adapter.OpenInterface(), 0);
    EXPECT_EQ(adapter.CloseInterface(), 0);
    EXPECT_EQ(adapter.CloseInterface(), 0);
    EXPECT_EQ(card.resets, 1);
}

TEST_F(IfakAdapterTest, OpenSlaveLoadsTheSetsAndRunsStopClearOperate) {
    struct Case {
        TelegramType atOpenInterface;
        TelegramType atOpenSlave;
        std::uint8_t identifier;
        std::uint8_t length;
    };
    // The third case shows that the telegram type at OpenSlave, not at OpenInterface, picks the
    // slave set: PPO1 gives 0xF1 and 12.
    const Case cases[] = {{TelegramType::PPO2, TelegramType::PPO2, 0xF5, 20},
                          {TelegramType::PPO1, TelegramType::PPO1, 0xF1, 12},
                          {TelegramType::PPO2, TelegramType::PPO1, 0xF5, 12}};
    for (const Case& c : cases) {
        FakeIfakCard fresh;
        TProfiifak ifak(fresh.functions());
        ifak.setBaudRateCode(6);
        ifak.setTelegramType(c.atOpenInterface);
        ASSERT_EQ(ifak.OpenInterface(), 0);
        ifak.setTelegramType(c.atOpenSlave);
        EXPECT_EQ(ifak.OpenSlave(3), 0);
        // The mode command with station byte 0x40 precedes the two slave loads to station 3; the
        // first load carries just {0, 0}, and the modes 0x80 and 0xC0 follow.
        EXPECT_EQ(
            fresh.commandCodes(),
            (Codes{{0x24, 0}, {0x27, 0x40}, {0x25, 3}, {0x25, 3}, {0x27, 0x80}, {0x27, 0xC0}}));
        EXPECT_EQ(fresh.dataOf(0x24).at(0), ExpectedBusParameterSet(false, 6));
        EXPECT_EQ(fresh.dataOf(0x25).at(0), (std::vector<std::uint8_t>{0, 0}));
        EXPECT_EQ(fresh.dataOf(0x25).at(1), ExpectedSlaveParameterSet(c.identifier, c.length));
        EXPECT_EQ(ifak.slaveAddress(), 3);
    }
}

TEST_F(IfakAdapterTest, OpenSlaveSkipsTheSlaveWhenTheBusParametersAreRefusedButStillSetsTheModes) {
    // Refusing the first command (the bus parameter set) skips both slave loads, while the three
    // mode commands are still sent and 15 is returned.
    card.commandResults = {15};
    EXPECT_EQ(adapter.OpenSlave(3), 15);
    EXPECT_EQ(card.commandCodes(), (Codes{{0x24, 0}, {0x27, 0x40}, {0x27, 0x80}, {0x27, 0xC0}}));

    FakeIfakCard second;
    TProfiifak ifak(second.functions());
    // Refusing the fourth command, the second slave load, still lets all six commands go out; its
    // 13 is the result.
    second.commandResults = {0, 0, 0, 13};
    EXPECT_EQ(ifak.OpenSlave(3), 13);
    EXPECT_EQ(second.commands.size(), 6u);
}

TEST_F(IfakAdapterTest, ReadIdentNumberTakesBytes12And13OfAPositiveDiagnosis) {
    // Only the scripted reports answer: 0xA1 is not the positive 0xE1, so the adapter asks again
    // and the second report's bytes 12 and 13 make 0x0793.
    card.reportPerCommand = false;
    FakeIfakCard::Report negative{};
    negative[0] = 0xA1;
    negative[12] = 0x12;
    FakeIfakCard::Report diagnosis = FakeIfakCard::PositiveReport(0x21);
    diagnosis[12] = 0x07;
    diagnosis[13] = 0x93;
    card.reports = {negative, diagnosis};
    EXPECT_EQ(adapter.ReadIdentNumber(3), 0x0793);
    EXPECT_EQ(card.commandCodes(), (Codes{{0x21, 3}, {0x21, 3}}));
}

TEST_F(IfakAdapterTest, ReadIdentNumberGivesUpAfter101AttemptsWithZero) {
    // Every attempt gets a positive report with zero ident bytes, and the adapter stops after 101
    // commands with 0.
    EXPECT_EQ(adapter.ReadIdentNumber(5), 0);
    EXPECT_EQ(card.commands.size(), 101u);
}

// Positive live-list report with the given bytes from index 1 on; byte 0 is 0xC0 + 0x35.
FakeIfakCard::Report LiveList(std::initializer_list<std::uint8_t> bytes) {
    FakeIfakCard::Report report = FakeIfakCard::PositiveReport(0x35);
    std::size_t i = 1;
    for (std::uint8_t byte : bytes) {
        report[i++] = byte;
    }
    return report;
}

TEST_F(IfakAdapterTest, ScanBusFillsTheGridFromTheLastEntryToTheFirst) {
    card.reportPerCommand = false;
    for (int i = 0; i < 3; ++i) {
        // i = 0 gives 0x24 and i = 1, 2 give 0x27, one positive report for each setup command
        // before the live list.
        card.reports.push_back(FakeIfakCard::PositiveReport(0x24 + 3 * (i > 0)));
    }
    // The station bytes 1, 3 and 9 become the master, slave and unknown rows of the expected grid.
    card.reports.push_back(LiveList({7, 1, 0x30, 3, 0x00, 9, 0x10}));
    RecordingScanGrid grid;
    adapter.ScanBus(grid);

    EXPECT_EQ(grid.rowCounts, std::vector<int>{4});
    EXPECT_EQ(grid.cells, RecordingScanGrid::MasterSlaveAndUnknownStationRows());
    // ScanBus sets mode 0x80 before 0x40, the reverse of OpenSlave, and its bus set carries the
    // fixture's baud code 9.
    EXPECT_EQ(card.commandCodes(), (Codes{{0x24, 0}, {0x27, 0x80}, {0x27, 0x40}, {0x35, 0}}));
    EXPECT_EQ(card.dataOf(0x24).at(0), ExpectedBusParameterSet(false, 9));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(IfakAdapterTest, ScanBusReportsAShortLiveListAndIgnoresAnUnexpectedReport) {
    struct Case {
        FakeIfakCard::Report report;
        const char* message;
    };
    FakeIfakCard::Report unexpected = LiveList({7, 1, 0x30, 3, 0x00, 9, 0x10});
    // Only byte 0 differs from the good list, and that alone keeps the grid empty without a
    // message.
    unexpected[0] = 0xB5;
    const Case cases[] = {{LiveList({1}), "error: master is not in token ring\n"},
                          {LiveList({2, 1, 0x30}), "error: GetLiveList.req failed\n"},
                          {unexpected, nullptr}};
    for (const Case& c : cases) {
        FakeIfakCard fresh;
        ScriptedDialogService messages;
        TProfiifak ifak(fresh.functions());
        ifak.links().dialogs = &messages;
        fresh.reportPerCommand = false;
        // Three reports answer the three setup commands, so the case's report answers the
        // live-list command.
        fresh.reports.assign(3, FakeIfakCard::PositiveReport(0x27));
        fresh.reports.push_back(c.report);
        RecordingScanGrid grid;
        ifak.ScanBus(grid);
        EXPECT_TRUE(grid.rowCounts.empty());
        EXPECT_TRUE(grid.cells.empty());
        if (c.message) {
            ASSERT_EQ(messages.calls.size(), 1u);
            EXPECT_EQ(messages.calls[0].kind, ScriptedDialogService::Kind::ShowMessage);
            EXPECT_EQ(messages.calls[0].text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(messages.calls.empty());
        }
    }
}

TEST_F(IfakAdapterTest, SendAndReceiveUseTheTelegramLengthAndTheSlaveAddress) {
    for (TelegramType type : {TelegramType::PPO2, TelegramType::PPO1}) {
        FakeIfakCard fresh;
        TProfiifak ifak(fresh.functions());
        ifak.setTelegramType(type);
        ifak.setSlaveAddress(11);
        const int bytes = TelegramByteCount(type);
        for (int i = 0; i < 20; ++i) {
            fresh.input[i] = static_cast<std::uint8_t>(i + 1);
        }
        // The only transfer-list bit set, bit 3 of byte 1, is what the read for slave 11 is given.
        fresh.transferList[1] = 1 << 3;
        PPO2 record;
        const TelegramBlock block = SerializeTelegram(record, type);
        EXPECT_EQ(ifak.SendOutput(std::span(block.data(), bytes)), 0);
        EXPECT_EQ(fresh.outputs.at(0).size(), static_cast<std::size_t>(bytes));
        EXPECT_EQ(fresh.outputSlave, 11);
        EXPECT_EQ(ifak.ReceiveInput(record), 0);
        EXPECT_EQ(fresh.inputLengths, std::vector<int>{bytes});
        EXPECT_EQ(record, ParseTelegram(fresh.input, type));
        // Input bytes 1 and 2 give PKE 0x0102, high byte first.
        EXPECT_EQ(record.PKE, 0x0102);
    }
}

TEST_F(IfakAdapterTest, ASlaveOutOfDataExchangeLeavesTheRecordAndRestartsALostMaster) {
    for (std::uint8_t slavesLost : {0, 1}) {
        FakeIfakCard fresh;
        TProfiifak ifak(fresh.functions());
        ifak.setSlaveAddress(3);
        // A 0x55 fill makes any copy into the record show.
        fresh.input.fill(0x55);
        fresh.reportPerCommand = false;
        FakeIfakCard::Report master = FakeIfakCard::PositiveReport(0x21);
        // Byte 5 of the master report decides: nonzero restarts the master with the three mode
        // commands, zero leaves only the 0x21 check to station 0x7F.
        master[5] = slavesLost;
        fresh.reports = {FakeIfakCard::PositiveReport(0x99), master};
        fresh.reportPerCommand = true; // the mode commands are answered as they come
        PPO2 record;
        record.PKE = 0x1234;
        const PPO2 before = record;
        ifak.ReceiveInput(record);
        EXPECT_EQ(record, before);
        const Codes restart{{0x21, 0x7F}, {0x27, 0x40}, {0x27, 0x80}, {0x27, 0xC0}};
        EXPECT_EQ(fresh.commandCodes(), (slavesLost ? restart : Codes{{0x21, 0x7F}}));
    }
}

// A card that takes commands but no longer reports: the master check of a slave out of data
// exchange waits for its report once, then the read gives up with the time-out box.
TEST_F(IfakAdapterTest, ACardThatStopsReportingCostsOneWaitPerTransaction) {
    adapter.setSlaveAddress(3);
    adapter.links().mainWindowVisible = [] { return true; };
    card.silentCommands = 1; // the card reports again later, so that a retry would show
    // Cancel on the time-out box makes the read give up instead of waiting again.
    dialogs.answers = {DialogAnswer::Cancel};
    PPO2 request;
    PPO2 lastReceived;
    // 999 is the result of the cancelled read, and the single 0x21 command shows no retry.
    EXPECT_EQ(adapter.ReadParameter(request, 40, false, lastReceived), 999);
    EXPECT_EQ(card.commandCodes(), (Codes{{0x21, 0x7F}}));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].caption, "Parameter#:40");
}

} // namespace
