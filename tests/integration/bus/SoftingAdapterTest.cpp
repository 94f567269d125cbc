/*
 * Drives TProfiSofting against a FakePapiCard and checks the requests, their bytes, the data
 * transfers and the dialogs of each adapter operation: opening and configuring the card, loading
 * slave sets, reading the ident number, scanning the live list, cyclic transfer through the I/O
 * offsets and a card that stops confirming. The fixture's adapter uses the fixture's card; tests
 * needing other settings make a fresh card and adapter, and the fresh card answers while it lives.
 * Multi-byte fields are built with HostWord so the expected bytes follow the host's byte order.
 */
#include "ExpectedParameterSets.h"
#include "FakePapiCard.h"
#include "LookupText.h"
#include "RecordingScanGrid.h"
#include "ScriptedDialogService.h"
#include "TProfiSofting.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Services = std::vector<std::pair<int, int>>;
using Bytes = std::vector<std::uint8_t>;

Bytes HostWord(std::uint16_t value) {
    Bytes bytes(2);
    // Copies the value's in-memory bytes, so the order follows the host.
    std::memcpy(bytes.data(), &value, 2);
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class SoftingAdapterTest : public testing::Test {
protected:
    SoftingAdapterTest() {
        adapter.links().dialogs = &dialogs;
        Texts::setLanguage(0);
        adapter.setBaudRateCode(9);
    }

    // Exactly one dialog must have appeared; a MessageBox must also carry the caption "Error" and
    // the Stop icon.
    void expectOneMessage(ScriptedDialogService::Kind kind, const QString& text) {
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, kind);
        EXPECT_EQ(dialogs.calls[0].text, text);
        if (kind == ScriptedDialogService::Kind::MessageBox) {
            EXPECT_EQ(dialogs.calls[0].caption, "Error");
            EXPECT_EQ(dialogs.calls[0].icon, MessageIcon::Stop);
        }
    }

    // Declared before adapter, so the card is made first, destroyed last and current for the
    // adapter's whole life.
    FakePapiCard card;
    ScriptedDialogService dialogs;
    TProfiSofting adapter{card.functions()};
};

TEST_F(SoftingAdapterTest, OpenInterfaceConfiguresTheCardThenChecksTheBaudRateThenSetsUpTheMaster) {
    EXPECT_EQ(adapter.OpenInterface(), 0);
    EXPECT_EQ(card.services(), (Services{{5, 0x1B}, {11, 0xC1}}));
    // The configuration block expected for the first request, whose primitive must be 0.
    const Bytes configuration = Join({{0x00, 0xFF, 0x00, 0x00},
                                      HostWord(12),
                                      HostWord(0x0100),
                                      Bytes(22, 0),
                                      {0x20, 0x20, 0x20, 0x20},
                                      HostWord(0x40),
                                      HostWord(0x80),
                                      HostWord(0x80)});
    EXPECT_EQ(card.requests[0].data, configuration);
    EXPECT_EQ(card.requests[0].primitive, 0);
    const std::string name = "12345678901234567890123456789012";
    EXPECT_EQ(card.requests[1].data,
              Join({{0, 0}, Bytes(name.begin(), name.end()), {0x00, 0x03, 0x00, 0xE0, 0xFF}}));
    // Baud code 9 from the fixture opens with timing {100, 0}.
    EXPECT_EQ(adapter.timing(), (TransactionTiming{100, 0}));

    // Codes 5 and 10 still init and send the configuration, then fail with 99 before the master
    // request.
    for (int baudRate : {5, 10}) {
        FakePapiCard fresh;
        TProfiSofting softing(fresh.functions());
        softing.setBaudRateCode(baudRate);
        EXPECT_EQ(softing.OpenInterface(), 99);
        EXPECT_EQ(fresh.inits, 1);
        EXPECT_EQ(fresh.services(), (Services{{5, 0x1B}}));
    }
}

TEST_F(SoftingAdapterTest, OpenInterfaceReportsARefusedRequestAndAFailedInit) {
    // The first request is accepted and the second refused with 31, which OpenInterface returns
    // with one message.
    card.requestResults = {0, 31};
    EXPECT_EQ(adapter.OpenInterface(), 31);
    expectOneMessage(ScriptedDialogService::Kind::ShowMessage,
                     "error: FmbSetConfiguration.req failed \n");

    FakePapiCard busy;
    TProfiSofting second(busy.functions());
    // Init failing with 10 sends no request, and the close that follows does not end the card.
    busy.initResult = 10;
    EXPECT_EQ(second.OpenInterface(), 10);
    EXPECT_TRUE(busy.requests.empty());
    EXPECT_EQ(second.CloseInterface(), 0);
    EXPECT_EQ(busy.ends, 0); // the card belongs to whoever opened it
}

TEST_F(SoftingAdapterTest, OpenSlaveLoadsTheSoftingSetsAndRunsStopClearOperate) {
    struct Case {
        TelegramType type;
        std::uint8_t identifier;
        std::uint8_t length;
    };
    // The Softing slave sets have lengths 32 and 18 where the ifak ones have 20 and 12.
    for (const Case& c : {Case{TelegramType::PPO2, 0xF5, 32}, Case{TelegramType::PPO1, 0xF1, 18}}) {
        FakePapiCard fresh;
        TProfiSofting softing(fresh.functions());
        softing.setBaudRateCode(6);
        softing.setTelegramType(c.type);
        EXPECT_EQ(softing.OpenSlave(3), 0);
        EXPECT_EQ(fresh.services(),
                  (Services{{11, 0xE1}, {11, 0xE1}, {11, 0xC2}, {11, 0xC2}, {11, 0xC2}}));
        // Each load starts with a host word, a two-byte field naming station 127 for the bus set
        // or 3 for the slave, and a zero host word before the set itself.
        EXPECT_EQ(fresh.requests[0].data,
                  Join({HostWord(66), {0x00, 127}, HostWord(0), ExpectedBusParameterSet(true, 6)}));
        EXPECT_EQ(fresh.requests[1].data,
                  Join({HostWord(37),
                        {0x00, 3},
                        HostWord(0),
                        ExpectedSlaveParameterSet(c.identifier, c.length)}));
        // The three mode requests differ only in their third byte: 0x40, 0x80, 0xC0.
        EXPECT_EQ(fresh.requests[2].data, (Bytes{0x00, 0x80, 0x40}));
        EXPECT_EQ(fresh.requests[3].data, (Bytes{0x00, 0x80, 0x80}));
        EXPECT_EQ(fresh.requests[4].data, (Bytes{0x00, 0x80, 0xC0}));
    }
}

TEST_F(SoftingAdapterTest, OpenSlaveFailuresShowTheirMessagesAndTheModesAreStillSet) {
    // Refusing the bus load with 30 skips the slave load; the three modes still go out.
    card.requestResults = {30};
    EXPECT_EQ(adapter.OpenSlave(3), 30);
    EXPECT_EQ(card.services(), (Services{{11, 0xE1}, {11, 0xC2}, {11, 0xC2}, {11, 0xC2}}));
    expectOneMessage(ScriptedDialogService::Kind::ShowMessage, "error: LoadBusPar.req failed \n");

    FakePapiCard second;
    ScriptedDialogService boxes;
    TProfiSofting softing(second.functions());
    softing.links().dialogs = &boxes;
    // Refusing the slave load with 19 still lets all five requests through, and the failure
    // appears in a box on this adapter's own dialogs.
    second.requestResults = {0, 19, 0, 0, 0};
    EXPECT_EQ(softing.OpenSlave(3), 19);
    EXPECT_EQ(second.requests.size(), 5u);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Error: LoadSlavePar.req failed \n Error#: 19");
    EXPECT_EQ(boxes.calls[0].caption, "Error");
}

TEST_F(SoftingAdapterTest, ReadIdentNumberCountsOnlyAPositiveIdentifyConfirmation) {
    card.confirmEveryRequest = false;
    Bytes data(12, 0);
    data[10] = 0x07;
    data[11] = 0x93;
    Bytes refused = data;
    refused[0] = 1;
    // Only the fourth confirmation counts: the first has layer 11, the second result -2, the third
    // data byte 0 set to 1; bytes 10 and 11 of the fourth give 0x0793.
    card.confirmations = {
        FakePapiCard::Confirm(11, 3, 0, data), FakePapiCard::Confirm(12, 3, -2, data),
        FakePapiCard::Confirm(12, 3, 0, refused), FakePapiCard::Confirm(12, 3, 0, data)};
    EXPECT_EQ(adapter.ReadIdentNumber(3), 0x0793);
    EXPECT_EQ(card.requests.size(), 4u);
    // Each identify request carries just the station address.
    EXPECT_EQ(card.requests[0].data, Bytes{3});
}

TEST_F(SoftingAdapterTest, ReadIdentNumberStopsAtARefusedRequest) {
    card.requestResults = {2};
    // A refused request ends the read at once with 0 after a single request.
    EXPECT_EQ(adapter.ReadIdentNumber(3), 0);
    EXPECT_EQ(card.requests.size(), 1u);
    expectOneMessage(ScriptedDialogService::Kind::ShowMessage,
                     "error: Identify.req failed \nFehlercode (Result):2");
}

// Byte 1 holds the station count, addresses start at byte 2 and a second value per station at byte
// 259, two bytes apart; the confirmation answers layer 5, service 0x1A.
FakePapiCard::Confirmation LiveList(short result, std::vector<std::pair<int, int>> stations) {
    Bytes data(512, 0);
    data[1] = static_cast<std::uint8_t>(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        data[2 + 2 * i] = static_cast<std::uint8_t>(stations[i].first);
        data[259 + 2 * i] = static_cast<std::uint8_t>(stations[i].second);
    }
    return FakePapiCard::Confirm(5, 0x1A, result, data);
}

TEST_F(SoftingAdapterTest, ScanBusWritesTheLiveListAndLeavesTheMasterInStop) {
    card.confirmEveryRequest = false;
    card.confirmations.assign(3, FakePapiCard::Confirm(11, 0xC2));
    // The second value of each pair, 3, 0 and 2, picks the master, slave and unknown rows the
    // expected grid names.
    card.confirmations.push_back(LiveList(0, {{1, 3}, {3, 0}, {9, 2}}));
    RecordingScanGrid grid;
    adapter.ScanBus(grid);
    EXPECT_EQ(grid.rowCounts, std::vector<int>{4});
    EXPECT_EQ(grid.cells, RecordingScanGrid::MasterSlaveAndUnknownStationRows());
    // The slave is loaded, modes 0x80 then 0x40 are set, and the live-list request carries no
    // data.
    EXPECT_EQ(card.services(), (Services{{11, 0xE1}, {11, 0xC2}, {11, 0xC2}, {5, 0x1A}}));
    EXPECT_EQ(card.requests[1].data[2], 0x80);
    EXPECT_EQ(card.requests[2].data[2], 0x40);
    EXPECT_TRUE(card.requests[3].data.empty());
}

TEST_F(SoftingAdapterTest, ScanBusShowsANegativeLiveListAndIgnoresAnUnexpectedConfirmation) {
    card.confirmEveryRequest = false;
    card.confirmations.assign(3, FakePapiCard::Confirm(11, 0xC2));
    // A live list with result -1 fills no rows and shows one box.
    card.confirmations.push_back(LiveList(-1, {{1, 3}}));
    RecordingScanGrid grid;
    adapter.ScanBus(grid);
    EXPECT_TRUE(grid.rowCounts.empty());
    expectOneMessage(ScriptedDialogService::Kind::MessageBox,
                     "Error: LoadSlavePar.req failed \n Error#: -1");

    FakePapiCard second;
    TProfiSofting softing(second.functions());
    second.confirmEveryRequest = false;
    second.confirmations.assign(3, FakePapiCard::Confirm(11, 0xC2));
    // A confirmation for service 0x1B instead of 0x1A is ignored, so the reused grid still has no
    // row count.
    second.confirmations.push_back(FakePapiCard::Confirm(5, 0x1B));
    softing.ScanBus(grid);
    EXPECT_TRUE(grid.rowCounts.empty());
}

// Six zero bytes, then the input and output offsets as host words, then the input and output
// lengths.
Bytes IoOffsets(std::uint16_t input, std::uint16_t output, std::uint8_t inLength,
                std::uint8_t outLength) {
    return Join({Bytes(6, 0), HostWord(input), HostWord(output), {inLength, outLength}});
}

TEST_F(SoftingAdapterTest, EveryTransferAsksForTheIoOffsetsAndUsesTheSlavesLengths) {
    adapter.setSlaveAddress(3);
    adapter.setTelegramType(TelegramType::PPO1);
    card.ioOffsetsData = IoOffsets(0x0300, 0x0310, 20, 20);
    card.input.assign(20, 0);
    card.input[0] = 0x10;
    card.input[1] = 0x28;
    card.input[19] = 0x07;

    PPO2 request;
    request.PKE = 0x1028;
    const TelegramBlock block = SerializeTelegram(request, TelegramType::PPO1);
    EXPECT_EQ(adapter.SendOutput(std::span(block.data(), 12)), 0);
    PPO2 answer;
    EXPECT_EQ(adapter.ReceiveInput(answer), 0);

    // Each transfer asks for the offsets again with request data {6, 3}.
    EXPECT_EQ(card.services(), (Services{{11, 0xE8}, {11, 0xE8}}));
    EXPECT_EQ(card.requests[0].data, (Bytes{6, 3}));
    ASSERT_EQ(card.setDataCalls.size(), 1u);
    EXPECT_EQ(card.setDataCalls[0].area, 0x80);
    EXPECT_EQ(card.setDataCalls[0].offset, 0x0310);
    // SetData writes at the output offset from the confirmation, padding the 12-byte PPO1 block
    // with zeros to 20.
    EXPECT_EQ(card.setDataCalls[0].length, 20); // the slave's length, not the telegram's
    EXPECT_EQ(card.lastOutput, Join({{0x10, 0x28}, Bytes(18, 0)}));
    ASSERT_EQ(card.getDataCalls.size(), 1u);
    EXPECT_EQ(card.getDataCalls[0].offset, 0x0300);
    EXPECT_EQ(answer.PKE, 0x1028);
    // PZD6 comes from input bytes 18 and 19, beyond the PPO1 length.
    EXPECT_EQ(answer.PZD6, 0x0007); // all 20 bytes are converted
}

TEST_F(SoftingAdapterTest, SendOutputTriesElevenTimesAndAnswersTheLastResult) {
    card.ioOffsetsData = IoOffsets(0, 0, 20, 20);
    // Eleven refusals with 33 exhaust the tries, and 33 is returned and kept as LastResult.
    card.setDataResults.assign(11, 33);
    const TelegramBlock block{};
    EXPECT_EQ(adapter.SendOutput(block), 33);
    EXPECT_EQ(card.setDataCalls.size(), 11u);
    EXPECT_EQ(adapter.LastResult(), 33);

    card.setDataCalls.clear();
    // The third try succeeds, so the retries stop there.
    card.setDataResults = {33, 33, 0};
    EXPECT_EQ(adapter.SendOutput(block), 0);
    EXPECT_EQ(card.setDataCalls.size(), 3u);
}

TEST_F(SoftingAdapterTest, ARefusedIoOffsetsRequestShowsItsBoxAndLeavesTheLengthsAtZero) {
    // The refused offsets request still lets SetData run, with length 0.
    card.requestResults = {31};
    const TelegramBlock block{};
    adapter.SendOutput(block);
    expectOneMessage(ScriptedDialogService::Kind::MessageBox,
                     "Error: GetIoOffsets.req failed \n Error#: 31");
    ASSERT_FALSE(card.setDataCalls.empty());
    EXPECT_EQ(card.setDataCalls[0].length, 0);
}

// A card that takes requests but no longer confirms them: the first I/O-offsets wait that runs
// out ends the transaction; a write reports its failure in the status bar.
TEST_F(SoftingAdapterTest, ACardThatStopsConfirmingCostsOneWaitPerTransaction) {
    adapter.setSlaveAddress(3);
    card.ioOffsetsData = IoOffsets(0, 0, 20, 20);
    card.silentRequests = 1; // the card confirms again later, so that a retry would show
    PPO2 request;
    PPO2 lastReceived;
    // The one unconfirmed offsets request fails the write with 1, and no read of input follows.
    EXPECT_EQ(adapter.WriteParameter(request, 39, lastReceived), 1);
    EXPECT_EQ(card.services(), (Services{{11, 0xE8}})) << "one send, no receive";
    EXPECT_TRUE(card.getDataCalls.empty());
}

} // namespace
