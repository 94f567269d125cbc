// The telegram trace window under load: one second of a 12 MBaud line's traffic with one slave
// (16,000 telegrams, sent and received alternating) recorded into a full ring of a million
// records, the view refreshed and painted 20 times in that second; and filtering, searching (words
// of the lines and of their decoding) and scrolling over a million records. Also the memory a
// recorded telegram takes.
//
// Usage: QT_QPA_PLATFORM=offscreen tools_trace_bench  (bench/tools/run.sh does that)

#include "DialogService.h"
#include "TMask_Frm.h"
#include "TTrace_Frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr std::size_t kMillion = 1000000;
constexpr int kTelegramsPerSecond = 16000;
constexpr int kRefreshesPerSecond = 20;

class NoDialogs : public DialogService {
public:
    DialogAnswer messageBox(const QString&, const QString&, MessageIcon, MessageButtons) override {
        return DialogAnswer::Cancel;
    }
    void showMessage(const QString&) override {}
    QString inputBox(const QString&, const QString&, const QString& d) override { return d; }
    QString passwordBox(const QString&, const QString&, const QString& d) override { return d; }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
};

// A monitoring-like telegram: a read request or its answer, the words changing with n.
PPO2 Telegram(int n, bool received) {
    PPO2 telegram;
    telegram.PKE = static_cast<std::int16_t>((received ? 0x2000 : 0x1000) | (n % 5 + 39));
    telegram.PWE2 = static_cast<std::int16_t>(n);
    telegram.PZD1 = static_cast<std::int16_t>(received ? 0x4337 : 0x047F);
    return telegram;
}

std::size_t ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * static_cast<std::size_t>(getpagesize())
                             : 0;
}

struct TraceWindow {
    NoDialogs dialogs;
    TMask_Frm mask{[] { return TelegramType::PPO2; }};
    TTrace_Frm trace{dialogs, mask, [] { return TelegramType::PPO2; }, kMillion};

    // No event loop runs, so the window's own refresh timer never fires: the benchmark refreshes.
    TraceWindow() { trace.show(); }

    void feed(int count, int first = 0) {
        for (int n = first; n < first + count; ++n) {
            if (n % 2 == 0) {
                trace.TraceSent(Telegram(n, false), 1);
            } else {
                trace.TraceReceived(Telegram(n, true), 1);
            }
        }
    }

    void paint() {
        trace.refresh();
        benchmark::DoNotOptimize(trace.Trace_Mem->viewport()->grab());
    }
};

std::unique_ptr<TraceWindow> shared;

// One window for all benchmarks, so the ring is filled once.
TraceWindow& Window() {
    if (!shared) {
        shared = std::make_unique<TraceWindow>();
    }
    return *shared;
}

// Keeps the ring full, so every telegram also pushes out the oldest.
void FillRing(TraceWindow& window) {
    const auto missing = static_cast<int>(kMillion - window.trace.model().recordCount());
    window.feed(missing + 1);
    window.paint();
}

void BM_RecordAndShowOneSecondAtFullRate(benchmark::State& state) {
    TraceWindow& window = Window();
    window.trace.Search_ED->clear();
    FillRing(window);
    int n = 0;
    for (auto _ : state) {
        for (int refresh = 0; refresh < kRefreshesPerSecond; ++refresh) {
            window.feed(kTelegramsPerSecond / kRefreshesPerSecond, n);
            n += kTelegramsPerSecond / kRefreshesPerSecond;
            window.paint();
        }
    }
    state.counters["telegrams_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTelegramsPerSecond, benchmark::Counter::kIsRate);
}

void BM_RecordOnly(benchmark::State& state) {
    TraceWindow& window = Window();
    FillRing(window);
    int n = 0;
    for (auto _ : state) {
        window.feed(1, n++);
    }
    window.paint();
}

void BM_FilterMillionByDirection(benchmark::State& state) {
    TraceWindow& window = Window();
    FillRing(window);
    bool received = false;
    for (auto _ : state) {
        window.trace.Rx_CB->setChecked(received);
        received = !received;
    }
    window.trace.Rx_CB->setChecked(true);
}

void BM_SearchMillion(benchmark::State& state) {
    TraceWindow& window = Window();
    FillRing(window);
    int n = 0;
    for (auto _ : state) {
        // A word that occurs in one line in eight thousand.
        window.trace.Search_ED->setText(
            QStringLiteral("1F%1").arg(n++ % 100, 2, 10, QLatin1Char('0')));
    }
    window.trace.Search_ED->clear();
}

void BM_SearchMillionDecoded(benchmark::State& state) {
    TraceWindow& window = Window();
    FillRing(window);
    int n = 0;
    for (auto _ : state) {
        // A parameter number that one line in five carries, found in the decoding only.
        window.trace.Search_ED->setText(QStringLiteral("PNU %1").arg(39 + n++ % 5));
    }
    window.trace.Search_ED->clear();
}

void BM_ScrollMillion(benchmark::State& state) {
    TraceWindow& window = Window();
    FillRing(window);
    QScrollBar* bar = window.trace.Trace_Mem->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue(
            static_cast<int>((static_cast<long long>(step++) * 7919) % (bar->maximum() + 1)));
        // Renders the rows now in sight, as a screen update would.
        benchmark::DoNotOptimize(window.trace.Trace_Mem->viewport()->grab());
    }
    bar->setValue(bar->maximum());
}

void BM_MemoryPerRecord(benchmark::State& state) {
    for (auto _ : state) {
        const std::size_t before = ResidentBytes();
        auto model = std::make_unique<TraceModel>(kMillion);
        for (std::size_t n = 0; n < kMillion; ++n) {
            model->record(Telegram(static_cast<int>(n), n % 2 != 0), n % 2 != 0,
                          TelegramType::PPO2);
        }
        model->publish();
        state.counters["bytes_per_record"] =
            static_cast<double>(ResidentBytes() - before) / static_cast<double>(kMillion);
    }
    state.counters["record_size"] = sizeof(TraceRecord);
}

BENCHMARK(BM_RecordAndShowOneSecondAtFullRate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FilterMillionByDirection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchMillionDecoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerRecord)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
