#include "ConnectionStrip.h"
#include "ControlWord.h"
#include "CriticalSection.h"
#include "GuiTestSupport.h"
#include "ProgramClose.h"
#include "StallMonitor.h"
#include "TExtAusg_Frm.h"
#include "TExtEing_Frm.h"
#include "TPZDManu_Frm.h"
#include "TestThreads.h"
#include "TraceSink.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace gui_test;

namespace {

constexpr qint64 kMaxStallMs = StallMonitor::kMaxStallMs;
// The connected cycle of the real-time line: an exchange under way holds the bus for up to one
// more cycle before a new word goes out.
constexpr qint64 kBusCycleMs = 50;
constexpr std::uint16_t kStartBit = control_word::kEnableOperation;
// Items of the control-word list.
constexpr int kStart = 1;
constexpr int kStop = 2;
constexpr int kOff1 = 3;

template <typename Window> Window* OpenWindow(const char* objectName) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(objectName)) {
            return qobject_cast<Window*>(window);
        }
    }
    return nullptr;
}

// Another thread of the program holds the bus lock for a while, as the cyclic thread does during
// a slow parameter read.
class BusHolder {
public:
    BusHolder(DriveLink& link, int milliseconds)
        : thread_([&link, milliseconds, this] {
              const CriticalSectionLock lock = link.hold();
              held_ = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
          }) {
        // The lock may be busy with an exchange of the cyclic thread; the window answers meanwhile.
        WaitFor([this] { return held_.load(); }, 5000);
    }
    ~BusHolder() { thread_.join(); }

private:
    std::atomic<bool> held_ = false;
    std::thread thread_;
};

// A trace sink that closes the main window from inside the drain of the trace queues, which the
// cyclic thread hands to the window's thread and waits for.
class ClosingTraceSink : public TraceSink {
public:
    explicit ClosingTraceSink(QWidget& window) : window_(window) {}
    void TraceSent(const PPO2&, int) override { closeOnce(); }
    void TraceReceived(const PPO2&, int) override { closeOnce(); }

    bool closed = false;

private:
    void closeOnce() {
        if (!closed) {
            closed = true;
            // Runs at the drain's next processing of pending events, still inside the hand-over.
            QTimer::singleShot(0, &window_, [this] { window_.close(); });
        }
    }

    QWidget& window_;
};

QString StallText(const StallMonitor& stalls) {
    return stalls.failureText();
}

} // namespace

// The Position tab and the windows beside it on a line that keeps the pace of a real bus: the
// cyclic thread reads parameters all the time, and nothing the user does there waits for it.
class PositionAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void init() { home_ = FreshCase(vline::TimingMode::RealTime); }

    // A move to a far target while the monitoring reads: the window never stalls, and "STOP"
    // clears the start bit at the click; the drive has it within one more bus cycle.
    void aMoveLeavesTheWindowAnsweringAndStopReachesTheDriveAtOnce() {
        ConnectedProgram p;
        PositionTab& tab = p.tab();
        QVERIFY(QTest::qWaitForWindowExposed(p.main));
        StallMonitor stalls;
        stalls.start();
        Choose(tab.STW_CB, kStart);
        startAMove(p);
        QVERIFY(WaitFor([] { return vdrive::EmbeddedLine::drive()->status().speed > 10; }, 10000));

        QElapsedTimer stopping;
        stopping.start();
        Choose(tab.STW_CB, kStop);
        QCOMPARE(p.main->session().link.controlWord() & kStartBit, 0);
        QVERIFY(WaitFor([&p] { return !(p.recorder->lastWord(1) & kStartBit); }, 5000));
        const qint64 stopMs = stopping.elapsed();
        QVERIFY2(stopMs <= kMaxStallMs + kBusCycleMs,
                 qPrintable(QStringLiteral("the drive saw the stop after %1 ms").arg(stopMs) +
                            MachineLoadText()));
        QVERIFY2(stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(stalls)));
        QVERIFY(p.dialogs.calls.empty());
    }

    void aCloseDuringAMoveEndsWithinASecondWithTheStartBitCleared() {
        ConnectedProgram p;
        Choose(p.tab().STW_CB, kStart);
        startAMove(p);
        QVERIFY(WaitFor([] { return vdrive::EmbeddedLine::drive()->status().speed > 10; }, 10000));
        CloseEndsWithinASecondWithTheStartBitCleared(*p.main, *p.recorder);
    }

    // While another thread holds the bus, the changes of the outgoing telegram take effect at
    // the click.
    void telegramChangesDoNotWaitForTheBus_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("expected");
        QTest::newRow("STOP") << QStringLiteral("stop") << 1 << int{kStartBit} << 0;
        QTest::newRow("START") << QStringLiteral("start") << 1 << 0x0030 << 0x0030;
        QTest::newRow("jog") << QStringLiteral("jog") << 1 << 0x0100 << 0x0100;
        QTest::newRow("block") << QStringLiteral("block") << 6 << 0xFFFF << 0x0300;
        QTest::newRow("manual process data") << QStringLiteral("manual") << 2 << 0xFFFF << 0x1234;
    }

    void telegramChangesDoNotWaitForTheBus() {
        QFETCH(QString, action);
        QFETCH(int, word);
        QFETCH(int, mask);
        QFETCH(int, expected);
        ConnectedProgram p;
        PositionTab& tab = p.tab();
        Choose(tab.STW_CB, action == QLatin1String("stop") ? kStart : kStop);
        TPZDManu_Frm* manual = nullptr;
        if (action == QLatin1String("manual")) {
            tab.ShowPZD_Btn->click();
            manual = OpenWindow<TPZDManu_Frm>("PZDManu_Frm");
            QVERIFY(manual);
            manual->edits[1]->setText(QStringLiteral("1234"));
        }
        DriveLink& link = p.main->session().link;
        BusHolder holder(link, 500);
        QElapsedTimer clicked;
        clicked.start();
        if (action == QLatin1String("stop")) {
            Choose(tab.STW_CB, kStop);
        } else if (action == QLatin1String("start")) {
            Choose(tab.STW_CB, kStart);
        } else if (action == QLatin1String("jog")) {
            emit tab.TipMinus_Btn->pressed();
        } else if (action == QLatin1String("block")) {
            Choose(tab.BlockAus_CB, 3);
        } else {
            manual->Ueber_Btn->click();
        }
        const qint64 clickMs = clicked.elapsed();
        const PPO2 outgoing = link.outgoing();
        const std::int16_t PPO2::*words[] = {&PPO2::PZD1, &PPO2::PZD2, &PPO2::PZD3,
                                             &PPO2::PZD4, &PPO2::PZD5, &PPO2::PZD6};
        QCOMPARE(static_cast<std::uint16_t>(outgoing.*words[word - 1]) & mask, expected);
        QVERIFY2(clickMs < 50, qPrintable(QStringLiteral("the click took %1 ms").arg(clickMs)));
        if (action == QLatin1String("jog")) {
            emit tab.TipMinus_Btn->released();
        }
    }

    // While another thread holds the bus, the parameter writes of the Position tab, the gains
    // and an off pulse wait off the window's thread; a leave that comes while one waits goes
    // out after it, and "STOP" ends the off pulse at once.
    void stepsOnTheBusWaitOffTheWindowsThreadInTheirOrder() {
        ConnectedProgram p;
        PositionTab& tab = p.tab();
        const std::size_t before = p.recorder->exchangeCount();
        StallMonitor stalls;
        stalls.start();
        {
            BusHolder holder(p.main->session().link, 500);
            // The user types a gain and leaves it while the target still waits for the bus.
            QTimer::singleShot(100, &tab, [&tab] {
                tab.P_pos_ED->setText(QStringLiteral("321"));
                Leave(tab.P_pos_ED);
            });
            tab.Sollpos_ED->setText(QStringLiteral("1234"));
            Leave(tab.Sollpos_ED);
        }
        QVERIFY(WaitFor([&p, before] { return !p.recorder->writeRequestsFor(18, before).empty(); },
                        5000));
        const auto target = p.recorder->writeRequestsFor(39, before);
        QCOMPARE(target.size(), std::size_t{1});
        QCOMPARE(target[0].value, 1234);
        QCOMPARE(p.recorder->writeRequestsFor(18, before)[0].value, 321);
        const auto exchanges = p.recorder->exchanges();
        const auto first = [&exchanges, before](int parameter) {
            for (std::size_t i = before; i < exchanges.size(); ++i) {
                if ((exchanges[i].pke & 0x07FF) == parameter && (exchanges[i].pke >> 12) != 0) {
                    return i;
                }
            }
            return exchanges.size();
        };
        QVERIFY(first(39) < first(18));
        QVERIFY2(stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(stalls)));

        // An off pulse holds the bus for 200 ms; a "STOP" once the drive has seen the bit low
        // ends the pulse, and the drive sees the start bit off within a bus cycle.
        Choose(tab.STW_CB, kStart);
        QElapsedTimer stopping;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &tab, [&] {
            if (!stopping.isValid() && !(p.recorder->lastWord(1) & control_word::kOff1)) {
                stopping.start();
                Choose(tab.STW_CB, kStop);
            }
        });
        poll.start(1);
        Choose(tab.STW_CB, kOff1);
        poll.stop();
        QVERIFY(stopping.isValid());
        QVERIFY(WaitFor([&p] { return !(p.recorder->lastWord(1) & kStartBit); }, 2000));
        const qint64 stopMs = stopping.elapsed();
        QVERIFY2(stopMs <= kMaxStallMs + kBusCycleMs,
                 qPrintable(QStringLiteral("the drive saw the stop after %1 ms").arg(stopMs) +
                            MachineLoadText()));
        // The pulse ended: the bit is back, the start bit stays off.
        QCOMPARE(p.main->session().link.controlWord() & (kStartBit | control_word::kOff1),
                 int{control_word::kOff1});
        QVERIFY2(stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(stalls)));
        QVERIFY(p.dialogs.calls.empty());
    }

    // The external outputs read their masks and the external inputs write their functions while
    // another thread holds the bus: the windows answer meanwhile and the values arrive.
    void externalInputsAndOutputsWaitOffTheWindowsThread() {
        ConnectedProgram p;
        DriveLink& link = p.main->session().link;
        std::array<std::int32_t, TExtAusg_Frm::kOutputs> masks{};
        TExtAusg_Frm outputs(link, masks);
        std::array<std::uint8_t, TExtEing_Frm::kInputs> inputs{};
        TExtEing_Frm window(link, inputs);
        // The first show lays the windows out, which is not what is measured here.
        for (QDialog* dialog : std::initializer_list<QDialog*>{&outputs, &window}) {
            dialog->show();
            dialog->hide();
        }
        StallMonitor stalls;
        stalls.start();
        {
            BusHolder holder(link, 300);
            outputs.show();
        }
        for (int k = 0; k < TExtAusg_Frm::kOutputs; ++k) {
            QCOMPARE(masks[k], *vdrive::EmbeddedLine::drive()->parameter(32, k + 1));
        }
        QVERIFY(outputs.OK_Btn->isEnabled());
        outputs.reject();
        window.show();
        Choose(window.ExtEing_CB[2], 5);
        const std::size_t before = p.recorder->exchangeCount();
        {
            BusHolder holder(link, 300);
            window.Apply_Btn->click();
        }
        QCOMPARE(p.recorder->writeRequestsFor(31, before).size(), std::size_t{4});
        QCOMPARE(*vdrive::EmbeddedLine::drive()->parameter(31, 3), 5);
        QVERIFY(window.OK_Btn->isEnabled());
        QVERIFY2(stalls.maxStallMs() <= kMaxStallMs, qPrintable(StallText(stalls)));
    }

    // The cyclic thread hands the drain of its trace queues to the window's thread and waits for
    // it; a close that comes from the events processed inside that drain waits for the cyclic
    // thread. The close is done once the drain has returned, and the program ends.
    void aCloseDuringAHandOverOfTheCyclicThreadEnds() {
        ConnectedProgram p;
        Choose(p.tab().STW_CB, kStart);
        ClosingTraceSink sink(*p.main);
        {
            const Watchdog watchdog("a close inside a hand-over of the cyclic thread");
            p.main->connection().setTraceSink(&sink);
            QVERIFY(WaitFor([&p] { return !p.main->isVisible(); }, 10000));
        }
        p.main->connection().setTraceSink(nullptr);
        QVERIFY(sink.closed);
        QVERIFY(!p.main->session().cyclicThread);
        QCOMPARE(p.recorder->lastWord(1) & kStartBit, 0);
    }

private:
    // A target 5000 units away.
    static void startAMove(ConnectedProgram& p) {
        const double start = vdrive::EmbeddedLine::drive()->status().position;
        p.tab().Sollpos_ED->setText(QString::number(std::lround(start) + 5000));
        Leave(p.tab().Sollpos_ED);
    }

    std::unique_ptr<TestHome> home_;
};

int main(int argc, char** argv) {
    qputenv("TRELVIK_VLINE_TIMING", "realtime");
    QApplication application(argc, argv);
    PositionAnswersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PositionAnswersTest.moc"
