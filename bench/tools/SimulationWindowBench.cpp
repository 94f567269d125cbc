// "Simulate 100 s and show all six charts", measured headless: from the start button's click
// to the replotted charts of the simulation window.
#include "DialogService.h"
#include "DriveLink.h"
#include "SimulationTestData.h"
#include "TShowSim_Frm.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// No connection: the bench gives the window its factors directly, so it never reads.
class NoDrive : public DriveLink {
public:
    bool connected() const override { return false; }
    CriticalSectionLock hold() override { return CriticalSectionLock(nullptr); }
    ParameterResult read(int, int, bool) override { return {kNotConnected, 0}; }
    int write(int, std::int32_t) override { return kNotConnected; }
    int writeElement(int, int, std::int32_t) override { return kNotConnected; }
    int exchangeProcessData() override { return kNotConnected; }
    void readInput() override {}
    PPO2 outgoing() override { return {}; }
    PPO2 received() override { return {}; }
    void setOutgoingWord(std::int16_t PPO2::*, std::int16_t) override {}
    void setReceivedWord(std::int16_t PPO2::*, std::int16_t) override {}
    void setTargetPosition(std::int32_t) override {}
    void setSpeedSetPoint(std::int32_t) override {}
    void setCurrentLimit(std::int32_t) override {}
};

class NoDialogs : public DialogService {
public:
    DialogAnswer messageBox(const QString& text, const QString&, MessageIcon,
                            MessageButtons) override {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::abort();
    }
    void showMessage(const QString&) override {}
    QString inputBox(const QString&, const QString&, const QString& d) override { return d; }
    QString passwordBox(const QString&, const QString&, const QString& d) override { return d; }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
};

void BM_SimulateAndShowSixCharts(benchmark::State& state) {
    NoDrive link;
    NoDialogs dialogs;
    SimulationSources sources;
    sources.controllerTexts = [] { return FactoryControllerTexts(); };
    // Forward and back by two units, endlessly.
    sources.blockRows = [] {
        return std::vector<BlockRow>{{"2", "400", "1", "10", "100", "100", "5000"},
                                     {"0", "400", "1", "10", "100", "100", "5000"},
                                     {"0", "-32767", "0", "0", "0", "0", "0"}};
    };
    TShowSim_Frm window(link, dialogs, sources);
    window.Units().SetFactors(16384, 8);
    window.show();
    window.Motor_CB->setCurrentIndex(0);
    window.Motor_CBChange();
    window.SimTime_SED->setValue(static_cast<int>(state.range(0)));
    QApplication::processEvents();
    for (auto _ : state) {
        window.SimStart_BtnClick();
        QApplication::processEvents();
    }
    state.counters["points_per_series"] = static_cast<double>(window.Trace().time.size());
}
BENCHMARK(BM_SimulateAndShowSixCharts)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
