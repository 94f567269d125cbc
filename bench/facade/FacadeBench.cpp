// Parameter transactions per second through the bus facade against the virtual drive, for both
// interface families at 12 MBaud and 1.5 MBaud, next to the line's own cycle time. The line's
// timing mode comes from TRELVIK_VLINE_TIMING (fast or realtime); run.sh runs both.

#include "CriticalSection.h"
#include "CyclicThreadLink.h"
#include "DialogService.h"
#include "EmbeddedLine.h"
#include "ProfibusHost.h"
#include "QuietDialogs.h"
#include "Registry.h"
#include "StatusSink.h"
#include "TProfibus.h"
#include "Texts.h"
#include "TraceQueues.h"
#include "VirtualLine.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

namespace {

class BenchHost : public ProfibusHost, public CyclicThreadLink {
public:
    StatusSink* statusBar() override { return nullptr; }
    // The host is its own thread and outlives the facade: the facade shares nothing.
    std::shared_ptr<CyclicThreadLink> cyclicThread() override {
        return std::shared_ptr<CyclicThreadLink>(std::shared_ptr<void>(), this);
    }
    CriticalSection* busLock() override { return &lock_; }
    int telegramSelection() const override { return 1; }
    QString slaveAddressText() const override { return QStringLiteral("3"); }
    void showParameterError(const PPO2&) override {}
    PPO2& lastReceivedTelegram() override { return lastReceived_; }
    DialogService& dialogs() override { return dialogs_; }
    bool mainWindowVisible() const override { return false; }
    void resumeIfSuspended() override {}
    void setQuietStatusText(const QString&) override {}
    TraceQueues& traceQueues() override {
        while (queues_.takeSent() || queues_.takeReceived()) {
        }
        return queues_;
    }

private:
    CriticalSection lock_;
    PPO2 lastReceived_;
    QuietDialogs dialogs_;
    TraceQueues queues_;
};

// Reads the actual position (parameter 40) and the temperature (parameter 47, subindex 1) in
// turn, as the monitoring pass reads different parameters one after another. The same request
// twice in a row is one standing request for the drive, whose answer is already there.
void ParameterRead(benchmark::State& state) {
    const int family = static_cast<int>(state.range(0));
    const int baudRate = static_cast<int>(state.range(1));
    {
        Registry registry;
        registry.openKey(QStringLiteral("Divers"), true);
        registry.writeInteger(QStringLiteral("Baudrate"), baudRate);
    }
    Texts::setLanguage(0);
    BenchHost host;
    TProfibus bus(family, host);
    if (bus.OpenInterface() != 0 || bus.OpenSlave(3) != 0) {
        state.SkipWithError("the interface or the drive could not be opened");
        return;
    }
    vline::VirtualLine& line = vdrive::EmbeddedLine::line();
    PPO2 request;
    int failures = 0;
    bool position = true;
    const std::uint64_t firstCycle = line.cycleCount();
    for (auto _ : state) {
        request.IND = position ? 0 : 1;
        failures += bus.ReadParameter(request, position ? 40 : 47, true) != 0;
        position = !position;
    }
    const double cycles = static_cast<double>(line.cycleCount() - firstCycle);
    state.SetItemsProcessed(state.iterations());
    state.counters["transactions_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bus_cycles_per_transaction"] = cycles / static_cast<double>(state.iterations());
    state.counters["line_cycle_us"] =
        std::chrono::duration<double, std::micro>(line.cycleTime()).count();
    state.counters["failed"] = failures;
    state.SetLabel(line.timing() == vline::TimingMode::Fast ? "fast" : "realtime");
    bus.CloseInterface();
}

// Family 1 ifak, 2 Softing; baud-rate code 9 = 12 MBaud, 6 = 1.5 MBaud.
BENCHMARK(ParameterRead)
    ->ArgNames({"family", "baud"})
    ->Args({1, 9})
    ->Args({1, 6})
    ->Args({2, 9})
    ->Args({2, 6})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
