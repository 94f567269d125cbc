#include "EmbeddedLine.h"
#include "FakeProfibusHost.h"
#include "LookupText.h"
#include "ParameterTransaction.h"
#include "PkwEchoDevice.h"
#include "RecordingScanGrid.h"
#include "Registry.h"
#include "RegistryError.h"
#include "SlaveAddressError.h"
#include "TProfibus.h"
#include "VirtualLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kEchoAddress = 4;

vline::VirtualLine& Line() {
    return vdrive::EmbeddedLine::line();
}

void SetBaudRate(std::optional<int> code) {
    Registry registry;
    if (!code) {
        registry.deleteKey(QStringLiteral("Divers"));
        return;
    }
    registry.openKey(QStringLiteral("Divers"), true);
    registry.writeInteger(QStringLiteral("Baudrate"), *code);
    registry.flush();
}

// Both interface families against a slave on the program's virtual line that echoes every
// parameter request and keeps the bytes it received.
class FacadeOnVirtualLineTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        SetBaudRate(9);
        echo = std::make_shared<PkwEchoDevice>();
        ASSERT_EQ(Line().attach(kEchoAddress, echo), vline::LineResult::Ok);
    }
    void TearDown() override { Line().detach(kEchoAddress); }

    int family() const { return GetParam(); }
    bool softing() const { return family() == TProfibus::kFamilySofting; }

    // A facade with the interface and the echo slave opened.
    std::unique_ptr<TProfibus> connect() {
        auto bus = std::make_unique<TProfibus>(family(), host);
        EXPECT_EQ(bus->OpenInterface(), 0);
        EXPECT_EQ(bus->OpenSlave(kEchoAddress), 0);
        return bus;
    }

    // The parameter channel of the last block that reached the slave.
    Bytes lastPkw() const {
        const Bytes& block = echo->received.back();
        return Bytes(block.begin(), block.begin() + 8);
    }

    FakeProfibusHost host;
    std::shared_ptr<PkwEchoDevice> echo;
};

TEST_P(FacadeOnVirtualLineTest, OpenInterfaceAcceptsEveryBaudRateTheCardKnows) {
    for (int code = 0; code <= 10; ++code) {
        SetBaudRate(code);
        TProfibus bus(family(), host);
        EXPECT_EQ(bus.OpenInterface(), code == 5 || code == 10 ? 99 : 0) << code;
        EXPECT_EQ(bus.CloseInterface(), 0) << code;
    }
}

TEST_P(FacadeOnVirtualLineTest, OpenSlaveInBothTelegramTypesStartsTheDataExchange) {
    for (int selection : {0, 1}) {
        host.selection = selection;
        auto bus = connect();
        EXPECT_EQ(bus->telegramType(), selection);
        EXPECT_EQ(bus->ReadIdentNumber(kEchoAddress), 0x0793);
        PPO2 record;
        for (int cycle = 0; cycle < 3; ++cycle) { // parameterise, configure, exchange
            bus->ReadInput(record);
        }
        EXPECT_TRUE(Line().isInDataExchange(kEchoAddress));
        EXPECT_EQ(echo->received.back().size(), selection == 0 ? 12u : 20u);
        EXPECT_EQ(Line().ioLengths(kEchoAddress),
                  (vline::IoLengths{selection == 0 ? 12u : 20u, selection == 0 ? 12u : 20u}));
    }
}

TEST_P(FacadeOnVirtualLineTest, AnEmptyAddressHasNoIdentNumber) {
    auto bus = connect();
    EXPECT_EQ(bus->ReadIdentNumber(77), 0);
}

TEST_P(FacadeOnVirtualLineTest, ScanBusListsEveryStationOnTheLine) {
    ASSERT_EQ(Line().addMaster(60, vline::StationKind::MasterInRing), vline::LineResult::Ok);
    ASSERT_EQ(Line().addPlainSlave(61, 0x1234), vline::LineResult::Ok);
    TProfibus bus(family(), host);
    ASSERT_EQ(bus.OpenInterface(), 0);
    RecordingScanGrid grid;
    bus.ScanBus(grid);
    Line().detach(60);
    Line().detach(61);

    const auto text = [](const char* key, int address) {
        return LookupText(0, QString::fromLatin1(key)) + " " + QString::number(address);
    };
    ASSERT_EQ(grid.rowCounts.size(), 1u);
    QStringList rows;
    for (const auto& cell : grid.cells) {
        rows << cell.text;
    }
    EXPECT_EQ(grid.rowCounts[0], static_cast<int>(grid.cells.size()) + 1);
    EXPECT_TRUE(rows.contains(text("LLMaster", 1)));
    EXPECT_TRUE(rows.contains(text("LLSlave", kEchoAddress)));
    EXPECT_TRUE(rows.contains(text("LLMaster", 60)));
    EXPECT_TRUE(rows.contains(text("LLSlave", 61)));
    EXPECT_EQ(grid.cells.back().row, 1); // filled from the last entry to the first
    EXPECT_EQ(grid.cells.back().text, text("LLMaster", 1));
}

TEST_P(FacadeOnVirtualLineTest, ParameterRequestsReachTheLineByteForByte) {
    struct Case {
        bool write;
        int code;
        int ind;
        std::int32_t value;
        Bytes ifak;
        Bytes softing;
    };
    const Case cases[] = {
        {true, 1702, 0, 500, {0x80, 0x11, 0x02, 0x00, 0x00, 0x00, 0x01, 0xF4}, {}},
        {true, 300, 653, 7, {0x31, 0x2C, 0x28, 0xD0, 0x00, 0x00, 0x00, 0x07}, {}},
        {true,
         947,
         4,
         1,
         {0x73, 0xB3, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01},
         {0x63, 0xB3, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {true,
         96403,
         0,
         2,
         {0x73, 0xC4, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02},
         {0x63, 0xC4, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02}},
        {true,
         21,
         0,
         3,
         {0x00, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03},
         {0x30, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}},
        {true, 40, 0, -2, {0x30, 0x28, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFE}, {}},
        {false, 40, 9, 0, {0x10, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {}},
        {false, 47, 1, 0, {0x60, 0x2F, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, {}},
        {false, 300, 653, 0, {0x11, 0x2C, 0x28, 0xD0, 0x00, 0x00, 0x00, 0x00}, {}},
    };
    auto bus = connect();
    for (const Case& c : cases) {
        PPO2 request;
        request.IND = static_cast<std::int16_t>(c.ind);
        request.setValue(c.value);
        const int result = c.write ? bus->WriteParameter(request, c.code)
                                   : bus->ReadParameter(request, c.code, false);
        EXPECT_EQ(result, 0) << c.code;
        EXPECT_EQ(lastPkw(), softing() && !c.softing.empty() ? c.softing : c.ifak) << c.code;
    }
    // A read answers what the write before it left in the slave.
    PPO2 request;
    EXPECT_EQ(bus->ReadParameter(request, 40, false), 0);
    EXPECT_EQ(host.lastReceived.value(), -2);
    EXPECT_EQ(host.lastReceived.PKE, 0x1028);
}

TEST_P(FacadeOnVirtualLineTest, EveryTransactionCarriesTheSetPoints) {
    auto bus = connect();
    bus->setTargetPosition(0x12345678);
    bus->setSpeedSetPoint(16384);
    bus->setCurrentLimit(1500);
    PPO2 request;
    request.PZD1 = 0x047F;
    request.PZD6 = 0x0300;
    ASSERT_EQ(bus->WriteParameter(request, 0), 0);
    const Bytes& block = echo->received.back();
    EXPECT_EQ(Bytes(block.begin() + 8, block.end()),
              (Bytes{0x04, 0x7F, 0x12, 0x34, 0x56, 0x78, 0x40, 0x00, 0x05, 0xDC, 0x03, 0x00}));
}

TEST_P(FacadeOnVirtualLineTest, AnErrorAnswerReachesTheHandlerAndFailsTheTransaction) {
    auto bus = connect();
    ASSERT_EQ(Line().injectParameterError(kEchoAddress, 17), vline::LineResult::Ok);
    PPO2 request;
    request.setValue(5);
    EXPECT_EQ(bus->WriteParameter(request, 2), 1);
    ASSERT_EQ(host.parameterErrors.size(), 1u);
    EXPECT_EQ(host.parameterErrors[0].PKE, 0x7002);
    EXPECT_EQ(host.parameterErrors[0].PWE2, 17);
}

TEST_P(FacadeOnVirtualLineTest, AReadWithoutAnswerAsksTheUserAndCancelGives999) {
    auto bus = connect();
    ASSERT_EQ(Line().dropAnswers(kEchoAddress, 100000), vline::LineResult::Ok);
    PPO2 request;
    host.dialogService.answers = {DialogAnswer::Ok, DialogAnswer::Cancel};
    EXPECT_EQ(bus->ReadParameter(request, 45, false), 1);
    EXPECT_EQ(bus->ReadParameter(request, 46, false), 999);
    ASSERT_EQ(host.dialogService.calls.size(), 2u);
    EXPECT_EQ(host.dialogService.calls[1].caption, "Parameter#:46");
    ASSERT_EQ(Line().dropAnswers(kEchoAddress, 0), vline::LineResult::Ok);
}

TEST_P(FacadeOnVirtualLineTest, ASlaveThatLeftTheDataExchangeIsStartedAgain) {
    auto bus = connect();
    PPO2 request;
    request.setValue(321);
    ASSERT_EQ(bus->WriteParameter(request, 10), 0);
    ASSERT_EQ(Line().leaveDataExchange(kEchoAddress), vline::LineResult::Ok);
    Line().runCycles(2);
    EXPECT_EQ(bus->ReadParameter(request, 10, false), 0);
    EXPECT_EQ(host.lastReceived.value(), 321);
    EXPECT_TRUE(Line().isInDataExchange(kEchoAddress));
}

// A cyclic thread that the host hands out as a shared object, as the main window does.
struct SharedCyclicThread : CyclicThreadLink {
    CriticalSection lock;
    TraceQueues queues;
    int resumes = 0;

    void resumeIfSuspended() override { ++resumes; }
    void setQuietStatusText(const QString&) override {}
    TraceQueues& traceQueues() override { return queues; }
};

struct SharingHost : FakeProfibusHost {
    std::shared_ptr<SharedCyclicThread> thread = std::make_shared<SharedCyclicThread>();

    std::shared_ptr<CyclicThreadLink> cyclicThread() override { return thread; }
    CriticalSection* busLock() override { return &thread->lock; }
};

// The main window lets go of the cyclic thread when a connection closes, while the facade may
// still be in use; the thread's lock and trace queues must stay as long as the facade.
TEST_P(FacadeOnVirtualLineTest, KeepsTheCyclicThreadItWasBuiltWith) {
    SharingHost sharing;
    sharing.addressText = QString::number(kEchoAddress);
    const std::weak_ptr<SharedCyclicThread> thread = sharing.thread;
    auto bus = std::make_unique<TProfibus>(family(), sharing);
    ASSERT_EQ(bus->OpenInterface(), 0);
    ASSERT_EQ(bus->OpenSlave(kEchoAddress), 0);
    sharing.thread.reset();
    ASSERT_FALSE(thread.expired());

    PPO2 request;
    request.setValue(7);
    EXPECT_EQ(bus->WriteParameter(request, 10), 0);
    EXPECT_EQ(thread.lock()->resumes, 1);
    EXPECT_TRUE(thread.lock()->queues.takeSent());
    bus.reset();
    EXPECT_TRUE(thread.expired());
}

// A close asked for while a connection opens: transactions end as cancelled, and nothing more
// reaches the drive until the close has run.
TEST_P(FacadeOnVirtualLineTest, APendingCloseCancelsTransactionsBeforeTheyReachTheBus) {
    auto bus = connect();
    PPO2 request;
    request.setValue(9);
    ASSERT_EQ(bus->WriteParameter(request, 10), 0);
    const std::size_t blocks = echo->received.size();
    host.closing = true;
    EXPECT_EQ(bus->WriteParameter(request, 11), kTransactionCancelled);
    EXPECT_EQ(bus->ReadParameter(request, 10, true), kTransactionCancelled);
    EXPECT_EQ(bus->ReadParameter(request, 10, false), kTransactionCancelled);
    EXPECT_EQ(echo->received.size(), blocks);
    EXPECT_TRUE(host.dialogService.calls.empty());
    host.closing = false;
    EXPECT_EQ(bus->ReadParameter(request, 10, false), 0);
    EXPECT_EQ(host.lastReceived.value(), 9);
}

TEST_P(FacadeOnVirtualLineTest, ASecondFacadeFindsTheCardBusy) {
    auto first = connect();
    for (int other : {TProfibus::kFamilyIfak, TProfibus::kFamilySofting}) {
        FakeProfibusHost secondHost;
        TProfibus second(other, secondHost);
        EXPECT_EQ(second.OpenInterface(), 10) << other;
        EXPECT_EQ(second.CloseInterface(), 0);
    }
    PPO2 request;
    EXPECT_EQ(first->ReadParameter(request, 40, false), 0); // the first keeps its card
    EXPECT_EQ(first->CloseInterface(), 0);
    TProfibus third(family(), host);
    EXPECT_EQ(third.OpenInterface(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, FacadeOnVirtualLineTest,
                         testing::Values(TProfibus::kFamilyIfak, TProfibus::kFamilySofting),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == TProfibus::kFamilyIfak ? "ifak" : "Softing";
                         });

// The Position tab writes the speed set-point as parameter 41 in 16384 = 100 %; 200 % is beyond
// what the drive takes. On the real-time line its refusal still stands in the drive's input data
// when the monitoring's next read goes out, because the drive answers a request a cycle later at
// the earliest. Each read has to wait for its own answer and never take the refusal, or another
// parameter's answer, for it.
TEST(FacadeOnRealTimeLineTest, ReadsAfterARefusedWriteTakeOnlyTheirOwnAnswers) {
    SetBaudRate(9);
    vline::LineConfig config = vdrive::EmbeddedLine::config();
    const vline::TimingMode previous = config.timing;
    config.timing = vline::TimingMode::RealTime;
    vdrive::EmbeddedLine::rebuild(config);
    for (const int family : {TProfibus::kFamilyIfak, TProfibus::kFamilySofting}) {
        SCOPED_TRACE(family);
        FakeProfibusHost host;
        host.addressText = QString::number(config.driveAddress);
        TProfibus bus(family, host);
        ASSERT_EQ(bus.OpenInterface(), 0);
        ASSERT_EQ(bus.OpenSlave(config.driveAddress), 0);
        PPO2 request;
        ASSERT_EQ(bus.ReadParameter(request, 40, true), 0);
        const std::int32_t position = host.lastReceived.value();
        constexpr int kRounds = 10;
        for (int round = 0; round < kRounds; ++round) {
            request.IND = 0;
            request.setValue(round % 2 == 0 ? 32768 : -8192); // 200 % and -50 %
            EXPECT_EQ(bus.WriteParameter(request, 41), 1);
            request.IND = 1;
            EXPECT_EQ(bus.ReadParameter(request, 47, true), 0) << "round " << round;
            EXPECT_EQ(host.lastReceived.PKE & 0x7FFF, 0x402F);
            EXPECT_EQ(host.lastReceived.IND, 0x0100);
            request.IND = 0;
            EXPECT_EQ(bus.ReadParameter(request, 40, true), 0) << "round " << round;
            EXPECT_EQ(host.lastReceived.PKE & 0xFFF, 40);
            EXPECT_EQ(host.lastReceived.value(), position);
        }
        ASSERT_EQ(host.parameterErrors.size(), static_cast<std::size_t>(kRounds))
            << "each refusal reaches the PKW display once";
        for (const PPO2& error : host.parameterErrors) {
            EXPECT_EQ(static_cast<std::uint16_t>(error.PKE), 0x7029);
        }
        EXPECT_EQ(host.quietTexts.filter(LookupText(0, QStringLiteral("ErretParam"))),
                  QStringList());
        bus.CloseInterface();
    }
    config.timing = previous;
    vdrive::EmbeddedLine::rebuild(config);
}

TEST(FacadeWithoutInterfaceTest, FamilyZeroAnswersMinusTwoAndDoesNothing) {
    SetBaudRate(9);
    FakeProfibusHost host;
    TProfibus bus(0, host);
    PPO2 request;
    EXPECT_EQ(bus.OpenInterface(), -2);
    EXPECT_EQ(bus.OpenSlave(3), -2);
    EXPECT_EQ(bus.ReadIdentNumber(3), -2);
    EXPECT_EQ(bus.CloseInterface(), -2);
    EXPECT_EQ(bus.WriteParameter(request, 1), -2);
    EXPECT_EQ(bus.ReadParameter(request, 1, true), -2);
    RecordingScanGrid grid;
    bus.ScanBus(grid);
    EXPECT_TRUE(grid.rowCounts.empty());
}

TEST(FacadeWithoutInterfaceTest, ConstructionFailsOnAMissingBaudRateOrABadAddress) {
    FakeProfibusHost host;
    SetBaudRate(std::nullopt);
    EXPECT_THROW(TProfibus(1, host), RegistryError);
    SetBaudRate(9);
    for (const char* text : {"", "abc", "3x", "0x03"}) {
        host.addressText = QString::fromLatin1(text);
        EXPECT_THROW(TProfibus(2, host), SlaveAddressError) << text;
    }
    host.addressText = QStringLiteral("17");
    host.selection = 0;
    host.withCyclicThread = false;
    TProfibus bus(2, host);
    EXPECT_EQ(bus.slaveAddress(), 17);
    EXPECT_EQ(bus.telegramType(), 0);
    EXPECT_EQ(bus.baudRateCode(), 9);
}

} // namespace
