// Reading the whole parameter list of the catalogue from the virtual drive through the drive link,
// as the list's "Lesen" button does (without the window's progress display), at 12 MBaud and
// 1.5 MBaud; the time per list and the bus cycles per parameter next to the line's cycle time.
// The line's timing mode comes from TRELVIK_VLINE_TIMING; run.sh runs it in real-time mode.

#include "BusDriveLink.h"
#include "CriticalSection.h"
#include "CyclicThreadLink.h"
#include "DialogService.h"
#include "EmbeddedLine.h"
#include "ExecutableFolder.h"
#include "ParameterCatalogue.h"
#include "ParameterListTransfer.h"
#include "ProfibusHost.h"
#include "QuietDialogs.h"
#include "Registry.h"
#include "TProfibus.h"
#include "Texts.h"
#include "TraceQueues.h"
#include "VirtualLine.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>

#include <memory>

namespace {

// The main window's part for the facade: the bus lock and the last received telegram of the link.
class BenchHost : public ProfibusHost, public CyclicThreadLink {
public:
    explicit BenchHost(BusDriveLink& link) : link_(link) {}

    StatusSink* statusBar() override { return nullptr; }
    std::shared_ptr<CyclicThreadLink> cyclicThread() override {
        return std::shared_ptr<CyclicThreadLink>(std::shared_ptr<void>(), this);
    }
    CriticalSection* busLock() override { return &lock_; }
    int telegramSelection() const override { return 1; }
    QString slaveAddressText() const override { return QStringLiteral("3"); }
    void showParameterError(const PPO2&) override {}
    PPO2& lastReceivedTelegram() override { return link_.receivedRecord(); }
    DialogService& dialogs() override { return dialogs_; }
    bool mainWindowVisible() const override { return false; }
    void resumeIfSuspended() override {}
    void setQuietStatusText(const QString&) override {}
    TraceQueues& traceQueues() override {
        while (queues_.takeSent() || queues_.takeReceived()) {
        }
        return queues_;
    }

    CriticalSection lock_;

private:
    BusDriveLink& link_;
    QuietDialogs dialogs_;
    TraceQueues queues_;
};

void ReadParameterList(benchmark::State& state) {
    const int baudRate = static_cast<int>(state.range(0));
    {
        Registry registry;
        registry.openKey(QStringLiteral("Divers"), true);
        registry.writeInteger(QStringLiteral("Baudrate"), baudRate);
    }
    Texts::setLanguage(0);
    const std::vector<CatalogueEntry> rows = ParameterCatalogue::load(
        QDir(ExecutableFolder()).filePath(ParameterCatalogue::fileName(true)));
    const auto parameters =
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.hasValue(); });
    if (parameters == 0) {
        state.SkipWithError("no catalogue beside the program");
        return;
    }
    std::unique_ptr<BenchHost> host;
    BusDriveLink link([&host] { return host ? &host->lock_ : nullptr; });
    host = std::make_unique<BenchHost>(link);
    auto facade = std::make_unique<TProfibus>(1, *host);
    if (facade->OpenInterface() != 0 || facade->OpenSlave(3) != 0) {
        state.SkipWithError("the interface or the drive could not be opened");
        return;
    }
    link.replaceFacade(std::move(facade));
    vline::VirtualLine& line = vdrive::EmbeddedLine::line();
    std::size_t failures = 0;
    const std::uint64_t firstCycle = line.cycleCount();
    for (auto _ : state) {
        const parameter_list::ReadOutcome outcome = parameter_list::Read(link, rows, nullptr);
        failures += outcome.failed.size();
    }
    const double reads = static_cast<double>(state.iterations()) * static_cast<double>(parameters);
    state.counters["parameters"] = static_cast<double>(parameters);
    state.counters["bus_cycles_per_parameter"] =
        static_cast<double>(line.cycleCount() - firstCycle) / reads;
    state.counters["line_cycle_us"] =
        std::chrono::duration<double, std::micro>(line.cycleTime()).count();
    state.counters["failed"] = static_cast<double>(failures);
    state.SetLabel(line.timing() == vline::TimingMode::Fast ? "fast" : "realtime");
    link.facade()->CloseInterface();
    link.replaceFacade(nullptr);
}

// Baud-rate code 9 = 12 MBaud, 6 = 1.5 MBaud.
BENCHMARK(ReadParameterList)
    ->ArgNames({"baud"})
    ->Args({9})
    ->Args({6})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
