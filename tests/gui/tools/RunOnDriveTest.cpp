#include "GuiTestSupport.h"
#include "ProgramClose.h"
#include "RunOnDriveSetup.h"
#include "StallMonitor.h"
#include "TMotSim.h"
#include "TShowSim_Frm.h"
#include "Texts.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

using namespace gui_test;

namespace {

// In the units of PrepareSimulationInputs: block 1 goes to 40 mm at 40 mm/s and halts there;
// the ramps take 0.1 s each.
const BlockRow kToTarget = {"40", "200", "33", "40", "400", "400", "5000"};
// A speed block of 10 s at 20 mm/s that nothing halts early.
const BlockRow kLongMove = {"0", "20000", "0", "20", "400", "400", "5000"};

// A parameter-20 write as the drive saw it: the subindex and the value.
struct BlockWrite {
    int subindex;
    std::int32_t value;
    bool operator==(const BlockWrite&) const = default;
};

std::vector<double> Keys(const QCPGraph* graph) {
    std::vector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
        keys.push_back(it->key);
    }
    return keys;
}

double LastValue(const QCPGraph* graph) {
    return (graph->data()->constEnd() - 1)->value;
}

// The simulation's recorded curve at a time between its points, interpolated linearly.
double SimulatedAt(const std::vector<double>& times, const std::vector<double>& values, double t) {
    const auto after = std::lower_bound(times.begin(), times.end(), t);
    if (after == times.begin()) {
        return values.front();
    }
    if (after == times.end()) {
        return values.back();
    }
    const auto k = static_cast<std::size_t>(after - times.begin());
    const double share = (t - times[k - 1]) / (times[k] - times[k - 1]);
    return values[k - 1] + share * (values[k] - values[k - 1]);
}

// How far a drive reading lies from the simulation at its time stamp, and what it may: the
// quantisation and noise of the values, plus how much the simulation changes within the time
// the reading may stand for.
struct Overlay {
    double time = 0;
    double drive = 0;
    double simulated = 0;
    double difference = 0;
    double tolerance = 0;
    double excess = -1e300;
};

Overlay WorstMiss(const SimulationTrace& trace, const std::vector<double>& simulated,
                  const QCPGraph* drive, double window, double tolerance) {
    Overlay worst;
    for (auto it = drive->data()->constBegin(); it != drive->data()->constEnd(); ++it) {
        Overlay o;
        o.time = it->key;
        o.drive = it->value;
        o.simulated = SimulatedAt(trace.time, simulated, o.time);
        o.difference = std::abs(o.drive - o.simulated);
        double change = 0;
        const auto from = std::lower_bound(trace.time.begin(), trace.time.end(), o.time - window);
        const auto to = std::upper_bound(trace.time.begin(), trace.time.end(), o.time);
        for (auto t = from; t != to; ++t) {
            const auto k = static_cast<std::size_t>(t - trace.time.begin());
            change = std::max(change, std::abs(simulated[k] - o.simulated));
        }
        o.tolerance = tolerance + change;
        o.excess = o.difference - o.tolerance;
        if (o.excess > worst.excess) {
            worst = o;
        }
    }
    return worst;
}

double Peak(const QCPGraph* graph) {
    double peak = 0;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) {
        peak = std::max(peak, std::abs(it->value));
    }
    return peak;
}

} // namespace

// The simulation window of a program connected to the virtual drive on a line at a real bus's
// pace, so the drive's time stamps and the simulated time share one axis.
class RunOnDriveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ConnectedProgram> program_;
    TShowSim_Frm* window_ = nullptr;

    // Prepares the drive and the main window for the block and simulates.
    void Simulate(const BlockRow& block, int seconds) {
        TMain_Frm& main = *program_->main;
        QVERIFY(PrepareSimulationInputs(main, {block}));
        window_ = static_cast<TShowSim_Frm*>(program_->program->window("ShowSim_Frm"));
        QVERIFY(window_);
        window_->show();
        window_->Motor_CB->setCurrentIndex(0);
        window_->Motor_CBChange();
        window_->SimTime_SED->setValue(seconds);
        QVERIFY(!window_->RunOnDrive_Btn->isEnabled());
        window_->SimStart_Btn->click();
        QVERIFY2(program_->dialogs.calls.empty(),
                 qPrintable(program_->dialogs.calls.empty() ? QString()
                                                            : program_->dialogs.calls[0].text));
        QVERIFY(window_->RunOnDrive_Btn->isEnabled());
        QCOMPARE(window_->RunOnDrive_Btn->text(), QStringLiteral("Auf Antrieb ausführen"));
        // The user is on the block-table tab, whose Simulation button opened the window: the
        // cyclic thread is idle and the run's readings have the bus to themselves.
        main.PageControl1->setCurrentIndex(2);
        LetMonitoringPassEnd();
        program_->recorder->clear();
    }

    std::vector<BlockWrite> BlockWrites() const {
        std::vector<BlockWrite> writes;
        for (const auto& write : program_->recorder->writeRequestsFor(20)) {
            writes.push_back({write.ind >> 8, write.value});
        }
        return writes;
    }

    bool ControlWordsToggledNewSetPoint() const {
        const auto exchanges = program_->recorder->exchanges();
        for (std::size_t i = 1; i < exchanges.size(); ++i) {
            if ((exchanges[i].controlWord ^ exchanges[i - 1].controlWord) & 0x40) {
                return true;
            }
        }
        return false;
    }

private slots:
    void init() {
        home_ = FreshCase(vline::TimingMode::RealTime);
        program_ = std::make_unique<ConnectedProgram>();
    }
    void cleanup() {
        program_.reset();
        home_.reset();
    }

    void runsTheSimulatedBlocksOnTheDriveAndOverlaysItsValues() {
        Simulate(kToTarget, 2);
        if (QTest::currentTestFailed()) {
            return;
        }
        program_->dialogs.answers = {DialogAnswer::Yes};
        window_->RunOnDrive_Btn->click();
        QVERIFY(window_->DriveRunning());
        QCOMPARE(window_->RunOnDrive_Btn->text(), QStringLiteral("Stopp"));
        QVERIFY(!window_->SimStart_Btn->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!window_->DriveRunning(), 15000);

        // One question naming the start block, and nothing else.
        QCOMPARE(program_->dialogs.calls.size(), std::size_t{1});
        const auto& question = program_->dialogs.calls[0];
        QCOMPARE(question.buttons, MessageButtons::YesNo);
        QCOMPARE(question.text,
                 QStringLiteral("Die Fahrdatensätze der Simulation werden in den Antrieb "
                                "geschrieben, und der Antrieb fährt ab Satz 1 los. Jetzt "
                                "ausführen?"));

        // The block went to the drive cell by cell; the selection of the next block ends the
        // list, as the block table's own write does.
        const std::vector<BlockWrite> expected = {{1, 1},  {2, 40},  {3, 200}, {4, 33},
                                                  {5, 40}, {6, 400}, {7, 400}, {8, 5000}};
        QCOMPARE(BlockWrites(), expected);

        // The drive stands at the block's target once its position loop has settled.
        QTRY_VERIFY(vdrive::EmbeddedLine::drive()->status().statusWord & 0x0400);
        const vdrive::DriveStatus status = vdrive::EmbeddedLine::drive()->status();
        QVERIFY2(std::abs(status.position - 40) <= 1, qPrintable(QString::number(status.position)));

        // Position, speed and current of the drive, time-stamped from the start on, over the
        // simulated traces in the same units: both end at the target, both peak at the block's
        // speed.
        QCPGraph* position = window_->driveGraphs[0];
        QCPGraph* speed = window_->driveGraphs[1];
        QCPGraph* current = window_->driveGraphs[2];
        QCOMPARE(position->parentPlot(), window_->Position_Ch);
        QCOMPARE(speed->parentPlot(), window_->Geschwindigkeit_Ch);
        QCOMPARE(current->parentPlot(), window_->Strom_Ch);
        const std::vector<double> times = Keys(position);
        // One reading takes a bus cycle or two (50 ms each on this line). The first comes after
        // the exchange that starts the drive (up to two cycles) and one read (up to three): at
        // most a quarter of a second, and a little more on a loaded machine.
        QVERIFY(times.size() > 8);
        QVERIFY2(times.front() >= 0 && times.front() < 0.3,
                 qPrintable(QString::number(times.front())));
        QVERIFY(std::is_sorted(times.begin(), times.end()));
        QVERIFY2(times.back() > 0.3 && times.back() < 3, qPrintable(QString::number(times.back())));
        QVERIFY(std::abs(LastValue(position) - 40) <= 1);
        QVERIFY(std::abs(LastValue(window_->Position_Ch->graph(1)) - 40) < 0.5);
        // The drive's speed reaches the block's and overshoots no more than the simulated
        // measurement does, but for the noise of one increment per sample (0.5 mm/s at 4000
        // increments per mm).
        QVERIFY2(Peak(speed) > 40 - 2 &&
                     Peak(speed) < Peak(window_->Geschwindigkeit_Ch->graph(1)) + 0.5,
                 qPrintable(QString::number(Peak(speed))));
        QVERIFY(std::abs(Peak(window_->Geschwindigkeit_Ch->graph(0)) - 40) < 0.5);
        // "Target reached" may come while the axis turns back from its overshoot, still
        // creeping at a few mm/s.
        QVERIFY2(std::abs(LastValue(speed)) < 3, qPrintable(QString::number(LastValue(speed))));
        QCOMPARE(Keys(speed), times);
        QCOMPARE(Keys(current), times);
        QVERIFY(Peak(current) > 0 && Peak(current) <= 6000);
        QVERIFY(position->pen().color() != window_->Position_Ch->graph(0)->pen().color());
        QVERIFY(position->pen().color() != window_->Position_Ch->graph(1)->pen().color());
        QCOMPARE(position->name(), QStringLiteral("Antrieb"));
        QVERIFY(window_->Position_Ch->legend->visible());
        QVERIFY(window_->Position_Ch->legend->hasItemWithPlottable(position));
        QVERIFY(
            !window_->Position_Ch->legend->hasItemWithPlottable(window_->Position_Ch->graph(0)));

        // The start toggled the new-set-point bit; the run gave the block selection word back
        // for the next exchange. The simulation stands as it was.
        QVERIFY(ControlWordsToggledNewSetPoint());
        QCOMPARE(program_->main->session().link.outgoing().PZD6, std::int16_t{0});
        QCOMPARE(window_->Position_Ch->graph(0)->dataCount(), 3600);
        QVERIFY(window_->SimStart_Btn->isEnabled());
        QCOMPARE(window_->Fortschritt_PB->value(), 1000);
        QCOMPARE(window_->RunOnDrive_Btn->text(), QStringLiteral("Auf Antrieb ausführen"));
    }

    // The documentation's example, set up as its file says, simulated and then run on the
    // drive: the drive's position, speed and current lie on the simulated ones at the times of
    // its readings.
    void theDocsExampleOnTheDriveOverlaysItsSimulation() {
        TMain_Frm& main = *program_->main;
        window_ = static_cast<TShowSim_Frm*>(program_->program->window("ShowSim_Frm"));
        QVERIFY(window_);
        window_->show();
        QCOMPARE(LoadSimulationFile(main, *window_,
                                    TRELVIK_SOURCE_DIR "/docs/examples/there-and-back.sim"),
                 QString());
        // Settings of the drive that the file does not hold: 16384 in the speed word is 20
        // revolutions/s, so the word resolves the example's speeds finely, and the target counts
        // as reached within a revolution, the finest window that whole units allow.
        DriveLink& link = main.session().link;
        QCOMPARE(link.write(8, 20), 0);
        QCOMPARE(link.write(29, 1), 0);
        window_->SimStart_Btn->click();
        QVERIFY2(program_->dialogs.calls.empty(),
                 qPrintable(program_->dialogs.calls.empty() ? QString()
                                                            : program_->dialogs.calls[0].text));
        main.PageControl1->setCurrentIndex(2);
        LetMonitoringPassEnd();
        program_->dialogs.answers = {DialogAnswer::Yes};
        window_->RunOnDrive_Btn->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window_->DriveRunning(), 15000);
        QCOMPARE(program_->dialogs.calls.size(), std::size_t{1});

        // Time: the run stamps its start when the start leaves for the bus, and the drive starts
        // with the next bus cycle; a reading's values are those of the last cycle of its
        // parameter read, which ends just before its stamp. So a reading stamped t shows the
        // drive as it stood at some time in [t - T, t], T one bus cycle, and may differ from
        // the simulation at t by as much as the simulation changes within that cycle. The run
        // hands the start over just after a cycle, so the drive starts almost a whole cycle
        // later; the line's thread wakes at most every millisecond, and on a loaded machine it
        // and the run's task may wake a few milliseconds late: 10 ms are allowed for that.
        const double window =
            std::chrono::duration<double>(vdrive::EmbeddedLine::line().cycleTime()).count() + 0.010;
        // Values: 16384 increments per revolution. The position comes in whole revolutions
        // (rounded: 0.5) and both sides measure it with +-0.5 increment of noise. A speed is
        // the difference of two such measurements 0.5 ms apart, +-1 increment per sample or
        // 2000 / 16384 rev/s on each side, and the speed word adds 20 / 32768 rev/s of rounding.
        // That speed noise, through the speed controller's gain (16000 x 2^2 / 32767 internal
        // current units per 1/16 increment per sample, 1 unit = 33000 / 32768 mA), moves the
        // current by +-31 mA on each side; the drive rounds to whole mA.
        constexpr double kIncrement = 1.0 / 16384;
        constexpr double kPositionTolerance = 0.5 + 2 * kIncrement;
        constexpr double kSpeedTolerance = 2 * 2000 * kIncrement + 20.0 / 32768;
        constexpr double kCurrentTolerance = 2 * 31 + 1;
        struct Quantity {
            const char* name;
            int series;
            double tolerance;
        };
        const Quantity quantities[] = {{"position", 1, kPositionTolerance},
                                       {"speed", 3, kSpeedTolerance},
                                       {"current", 8, kCurrentTolerance}};
        const SimulationTrace& trace = window_->Trace();
        for (std::size_t i = 0; i < std::size(quantities); ++i) {
            const Quantity& q = quantities[i];
            const QCPGraph* drive = window_->driveGraphs[i];
            QVERIFY2(drive->dataCount() > 15, q.name);
            const Overlay worst = WorstMiss(trace, trace.values[static_cast<std::size_t>(q.series)],
                                            drive, window, q.tolerance);
            QVERIFY2(worst.excess <= 0,
                     qPrintable(QStringLiteral("%1 at %2 s: the drive's %3 and the simulation's "
                                               "%4 differ by %5, the tolerance is %6")
                                    .arg(QLatin1String(q.name))
                                    .arg(worst.time, 0, 'f', 3)
                                    .arg(worst.drive)
                                    .arg(worst.simulated)
                                    .arg(worst.difference)
                                    .arg(worst.tolerance)));
        }
    }

    void noAtTheQuestionWritesNothingAndNoConnectionDisablesTheRun() {
        Simulate(kToTarget, 2);
        if (QTest::currentTestFailed()) {
            return;
        }
        const double start = vdrive::EmbeddedLine::drive()->status().position;
        program_->dialogs.answers = {DialogAnswer::No};
        window_->RunOnDrive_Btn->click();
        QVERIFY(!window_->DriveRunning());
        QTest::qWait(300);
        QVERIFY(program_->recorder->writtenParameters().empty());
        QVERIFY(!ControlWordsToggledNewSetPoint());
        // Nothing moved but the measuring noise: 1 increment is 1/4000 mm.
        QVERIFY(std::abs(vdrive::EmbeddedLine::drive()->status().position - start) < 0.001);
        QCOMPARE(window_->driveGraphs[0]->dataCount(), 0);

        // Without a connection there is nothing to run on.
        QVERIFY(window_->RunOnDrive_Btn->isEnabled());
        program_->main->DeInit_BtnClick();
        QTRY_VERIFY(!window_->RunOnDrive_Btn->isEnabled());
    }

    // Every way a run ends before its target stops the drive: the start bit goes out cleared
    // and the drive comes to rest short of the end of its block.
    void aRunEndsByStopCloseFaultOrTimeOut() {
        struct Case {
            const char* name;
            int seconds;
            std::function<void(TShowSim_Frm&)> end;
            QString message;
        };
        const Case cases[] = {
            {"stop", 10, [](TShowSim_Frm& w) { w.RunOnDrive_Btn->click(); }, QString()},
            {"close", 10, [](TShowSim_Frm& w) { w.close(); }, QString()},
            {"fault", 10,
             [](TShowSim_Frm&) { QVERIFY(vdrive::EmbeddedLine::drive()->injectFault(16)); },
             QStringLiteral("Der Antrieb meldet eine Störung; die Fahrt wurde abgebrochen.\nFehler "
                            "16: ") +
                 Texts::text("Fehler-16")},
            {"time-out", 0, [](TShowSim_Frm&) {},
             QStringLiteral("Der Antrieb hat sein Ziel nicht innerhalb der Simulationszeit und 5 s "
                            "erreicht und wurde angehalten.")},
        };
        for (const Case& c : cases) {
            cleanup();
            init();
            Simulate(kLongMove, c.seconds);
            if (QTest::currentTestFailed()) {
                return;
            }
            program_->dialogs.answers = {DialogAnswer::Yes};
            window_->RunOnDrive_Btn->click();
            QVERIFY2(window_->DriveRunning(), c.name);
            QTRY_VERIFY(vdrive::EmbeddedLine::drive()->status().speed > 10 &&
                        window_->driveGraphs[0]->dataCount() > 0);
            program_->dialogs.calls.clear();
            c.end(*window_);
            QTRY_VERIFY_WITH_TIMEOUT(!window_->DriveRunning(), 10000);
            const QStringList messages = [this] {
                QStringList texts;
                for (const auto& call : program_->dialogs.calls) {
                    texts << call.text;
                }
                return texts;
            }();
            QCOMPARE(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
            // At rest but for the measuring noise of one increment per sample, 0.5 mm/s.
            QTRY_VERIFY(std::abs(vdrive::EmbeddedLine::drive()->status().speed) <= 0.5);
            QCOMPARE(program_->recorder->exchanges().back().controlWord & 0x10, 0);
            QVERIFY2(vdrive::EmbeddedLine::drive()->status().position < 150, c.name);
            QVERIFY2(window_->driveGraphs[0]->dataCount() > 0, c.name);
        }
    }

    // The drive refuses a read or a write on the way, or a block value is no whole number: the
    // message is shown, the drive is not started and the charts keep the simulation.
    void aRefusalStopsBeforeTheStart_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addRow("reference speed read") << QStringLiteral("read");
        QTest::addRow("block write") << QStringLiteral("write");
        QTest::addRow("fractional speed") << QStringLiteral("cell");
    }
    void aRefusalStopsBeforeTheStart() {
        QFETCH(QString, refusal);
        BlockRow block = kToTarget;
        if (refusal == "cell") {
            block[3] = "40.5";
        }
        Simulate(block, 2);
        if (QTest::currentTestFailed()) {
            return;
        }
        // The refusal meets the first block write, or the read before it.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [this, &watch] {
            if (!program_->recorder->requestsFor(20).empty()) {
                vdrive::EmbeddedLine::line().injectParameterError(3, 17);
                watch.stop();
            }
        });
        if (refusal == "write") {
            watch.start(0);
        } else if (refusal == "read") {
            QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17),
                     vline::LineResult::Ok);
        }
        program_->dialogs.answers = {DialogAnswer::Yes};
        if (refusal == "read") {
            program_->dialogs.answers.push_back(DialogAnswer::Ok);
        }
        window_->RunOnDrive_Btn->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window_->DriveRunning(), 10000);
        QVERIFY(!ControlWordsToggledNewSetPoint());
        QStringList messages;
        for (const auto& call : program_->dialogs.calls) {
            messages << call.text;
        }
        const std::vector<BlockWrite> writes = BlockWrites();
        QString expected;
        if (refusal == "write") {
            QVERIFY(!writes.empty() && writes.size() < 8);
            expected = Texts::text("No_write") +
                       QStringLiteral(" (Parameter#:%1)").arg(2000 + writes.back().subindex);
        } else {
            QVERIFY(writes.empty());
            expected = refusal == "read" ? Texts::text("ErretParam") + "8"
                                         : Texts::text("IntNeeded") + " (" + Texts::text("Zeile") +
                                               " 1, " + Texts::text("Spalte") + " 4)";
        }
        QVERIFY2(messages.contains(expected), qPrintable(messages.join('|')));
        QCOMPARE(window_->Position_Ch->graph(0)->dataCount(), 3600);
        QCOMPARE(window_->driveGraphs[0]->dataCount(), 0);
        QVERIFY(window_->SimStart_Btn->isEnabled());
    }

    // The run talks to the drive on a task of its own: the window answers throughout, shows
    // how far the blocks are written, and Stop reaches the drive at its next exchange.
    void stopReachesTheDriveWithinATenthOfASecondAndTheWindowNeverWaits() {
        Simulate(kLongMove, 10);
        if (QTest::currentTestFailed()) {
            return;
        }
        StallMonitor stalls;
        stalls.start();
        program_->dialogs.answers = {DialogAnswer::Yes};
        window_->RunOnDrive_Btn->click();
        QVERIFY(window_->DriveRunning());
        QTRY_VERIFY_WITH_TIMEOUT(vdrive::EmbeddedLine::drive()->status().speed > 10, 10000);
        QVERIFY(program_->recorder->lastWord(1) & 0x10);
        QElapsedTimer stopping;
        stopping.start();
        window_->RunOnDrive_Btn->click();
        while ((program_->recorder->lastWord(1) & 0x10) && stopping.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        const qint64 stopMs = stopping.elapsed();
        QVERIFY2(stopMs <= 100,
                 qPrintable(QStringLiteral("the drive saw the stop after %1 ms").arg(stopMs) +
                            MachineLoadText()));
        QTRY_VERIFY_WITH_TIMEOUT(!window_->DriveRunning(), 5000);
        QVERIFY2(stalls.maxStallMs() <= StallMonitor::kMaxStallMs,
                 qPrintable(stalls.failureText()));
        QVERIFY(program_->dialogs.calls.size() == 1);
        QCOMPARE(program_->recorder->exchanges().back().controlWord & 0x10, 0);
    }

    // Closing the program while the blocks are written or while the drive moves: no start
    // comes after the close, which ends within a second with the start bit cleared.
    void closeDuringTheRunEndsWithinASecondWithTheStartBitCleared_data() {
        QTest::addColumn<bool>("moving");
        QTest::addRow("writing") << false;
        QTest::addRow("moving") << true;
    }
    void closeDuringTheRunEndsWithinASecondWithTheStartBitCleared() {
        QFETCH(bool, moving);
        Simulate(kLongMove, 10);
        if (QTest::currentTestFailed()) {
            return;
        }
        program_->dialogs.answers = {DialogAnswer::Yes};
        window_->RunOnDrive_Btn->click();
        // Closed from the test, not from a timer: a timer may fire inside a hand-over of the
        // cyclic thread, which the close then waits for.
        QTRY_VERIFY_WITH_TIMEOUT(moving ? vdrive::EmbeddedLine::drive()->status().speed > 10
                                        : !program_->recorder->writeRequestsFor(20).empty(),
                                 10000);
        CloseEndsWithinASecondWithTheStartBitCleared(*program_->main, *program_->recorder);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY(!window_->DriveRunning());
        // Standing under position control, the measured speed jitters by at most one increment
        // (1/4000 mm) per 0.5 ms sample: 0.5 mm/s.
        QTest::qWait(300);
        const double speed = vdrive::EmbeddedLine::drive()->status().speed;
        QVERIFY2(std::abs(speed) <= 0.5, qPrintable(QString::number(speed)));
    }
};

QTEST_MAIN(RunOnDriveTest)
#include "RunOnDriveTest.moc"
