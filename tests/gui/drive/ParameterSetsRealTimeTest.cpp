#include "GuiTestSupport.h"
#include "MotorParameterTab.h"
#include "ParameterTab.h"
#include "StallMonitor.h"
#include "TParameterliste_Frm.h"
#include "Texts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>

using namespace gui_test;

namespace {

constexpr std::uint16_t kStartBit = 0x0010;
// The request already on the bus gets its answer (two cycles of 50 ms at most on this line) and
// no other request follows it: an operation ends within 100 ms plus one bus cycle of Stop.
constexpr qint64 kMaxStopMs = 150;
constexpr qint64 kMaxCloseMs = 1000;

QString ValueText(const TParameterliste_Frm& list, int row) {
    return list.Grid->item(row, TParameterliste_Frm::kValue)->text();
}

} // namespace

// The reads and writes of whole parameter sets (the Parameter tab's upload and download, the
// parameter list, the motor set) against the embedded drive on a line that keeps the pace of a
// real bus: the window answers throughout, Stop ends them at once, and a close in the middle ends
// the program within a second with the start bit cleared.
class ParameterSetsRealTimeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        home_ = FreshCase(vline::TimingMode::RealTime);
        p_ = std::make_unique<ConnectedProgram>();
        main_ = p_->main;
        // The Parameter tab keeps the cyclic thread idle.
        main_->PageControl1->setCurrentWidget(main_->TabSheet2);
        LetMonitoringPassEnd();
        list_ = qobject_cast<TParameterliste_Frm*>(p_->program->window("Parameterliste_Frm"));
        QVERIFY(list_);
        stop_ = main_->findChild<QPushButton*>(QStringLiteral("ProgressStop_Btn"));
    }

    void cleanup() {
        if (list_ && list_->isVisible()) {
            list_->close();
        }
        p_.reset();
        home_.reset();
    }

    // The window never stalls over 100 ms; Stop ends the operation after at most the one request
    // under way, and what the operation shows says it was stopped.
    void neverStallsAndStopsAtOnce_data() { addOperations(); }
    void neverStallsAndStopsAtOnce() {
        QFETCH(QString, operation);
        QVERIFY(stop_ || operation == QLatin1String("list read"));
        const QString poles = main_->TabSheet5->edit(QStringLiteral("_pole_pairs"))->text();
        StallMonitor stalls;
        std::size_t exchangesAtStop = 0;
        QElapsedTimer stopping;
        qint64 stopMs = -1;
        qint64 stallMs = -1;
        When(this, underWay(operation), [&] {
            exchangesAtStop = p_->recorder->exchangeCount();
            stopping.start();
            (operation == QLatin1String("list read") ? list_->Cancel_Btn : stop_)->click();
        });
        When(
            this, [&] { return stopping.isValid() && !main_->connection().busy(); },
            [&] {
                stopMs = stopping.elapsed();
                stallMs = stalls.maxStallMs();
            });
        stalls.start();
        QTimer::singleShot(0, main_, starter(operation));
        QTRY_VERIFY_WITH_TIMEOUT(stopMs >= 0, 30000);
        QVERIFY2(stallMs <= StallMonitor::kMaxStallMs, qPrintable(stalls.failureText()));
        QVERIFY2(stopMs <= kMaxStopMs,
                 qPrintable(QStringLiteral("the operation ended %1 ms after Stop").arg(stopMs) +
                            MachineLoadText()));
        // The request under way when Stop came may still be answered; no other one goes out.
        QVERIFY2(p_->recorder->requestsFrom(exchangesAtStop) <= 1,
                 qPrintable(QString::number(p_->recorder->requestsFrom(exchangesAtStop))));

        if (operation == QLatin1String("setup read")) {
            QCOMPARE(main_->StatusBar1->currentMessage(), Texts::text("Stop"));
            QVERIFY(main_->TabSheet2->Read_Btn->isEnabled());
        } else if (operation == QLatin1String("setup write")) {
            QVERIFY2(main_->StatusBar1->currentMessage().startsWith(
                         Texts::text("Stop") + QStringLiteral(" (Parameter#:")),
                     qPrintable(main_->StatusBar1->currentMessage()));
            QVERIFY(main_->TabSheet2->Write_Btn->isEnabled());
        } else if (operation == QLatin1String("list read")) {
            // Nothing of the stopped read reaches the grid.
            QCOMPARE(list_->Step_Lab->text(), Texts::text("ListCancelled"));
            for (const int number : {1, 2, 922}) {
                QCOMPARE(ValueText(*list_, list_->rowOf(number)), QString());
            }
            QVERIFY(!list_->Save_Btn->isEnabled());
            QVERIFY(list_->Read_Btn->isEnabled());
        } else if (operation == QLatin1String("motor read")) {
            // The edits show a whole set or the one before, never half of two.
            QCOMPARE(main_->TabSheet5->edit(QStringLiteral("_pole_pairs"))->text(), poles);
            QVERIFY(main_->TabSheet5->GetMotVal_Btn->isEnabled());
        } else {
            const ScriptedDialogService::Call& account = p_->dialogs.calls.back();
            QVERIFY2(account.text.startsWith(Texts::text("Stop") + QStringLiteral(": ")),
                     qPrintable(account.text));
            QVERIFY(account.text.contains(Texts::text("ListNotSent") + QStringLiteral(" ")));
            QVERIFY(account.text.endsWith(QStringLiteral("MTTol")));
        }
        QVERIFY(!stop_ || !stop_->isVisible());
    }

    // Closing the program in the middle ends it within a second; the last exchange and every one
    // after it carry the start bit cleared.
    void closeEndsWithinASecondWithTheStartBitCleared_data() { addOperations(); }
    void closeEndsWithinASecondWithTheStartBitCleared() {
        QFETCH(QString, operation);
        StallMonitor stalls;
        QElapsedTimer closing;
        qint64 stallMs = -1;
        std::size_t exchangesAtClose = 0;
        When(this, underWay(operation), [&] {
            stallMs = stalls.maxStallMs();
            exchangesAtClose = p_->recorder->exchangeCount();
            closing.start();
            main_->close();
        });
        stalls.start();
        QTimer::singleShot(0, main_, starter(operation));
        QTRY_VERIFY_WITH_TIMEOUT(closing.isValid() && !main_->isVisible(), 30000);
        QVERIFY(!main_->session().cyclicThread);
        const qint64 closeMs = closing.elapsed();
        QVERIFY2(stallMs <= StallMonitor::kMaxStallMs,
                 qPrintable(QStringLiteral("the window did not answer for %1 ms").arg(stallMs) +
                            MachineLoadText()));
        QVERIFY2(
            closeMs <= kMaxCloseMs,
            qPrintable(QStringLiteral("the close took %1 ms").arg(closeMs) + MachineLoadText()));
        const std::size_t closed = p_->recorder->exchangeCount();
        QVERIFY(closed > exchangesAtClose);
        QCOMPARE(p_->recorder->lastWord(1) & kStartBit, 0);
        QTest::qWait(300);
        const std::vector<ExchangeRecorder::Exchange> exchanges = p_->recorder->exchanges();
        for (std::size_t i = closed - 1; i < exchanges.size(); ++i) {
            QCOMPARE(exchanges[i].controlWord & kStartBit, 0);
        }
    }

    // Saving to the drive's memory (a handshake that polls the drive) and loading the factory
    // setup run whole off the window's thread: the window keeps answering, and the drive gets
    // each command and its end.
    void memoryCommandsRunWholeWhileTheWindowAnswers_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<std::vector<std::int32_t>>("written");
        QTest::addRow("save") << true << 971 << std::vector<std::int32_t>{0, 1};
        QTest::addRow("factory setup") << false << 970 << std::vector<std::int32_t>{1, 0};
    }
    void memoryCommandsRunWholeWhileTheWindowAnswers() {
        QFETCH(bool, save);
        QFETCH(int, parameter);
        QFETCH(std::vector<std::int32_t>, written);
        p_->dialogs.answers = {DialogAnswer::Yes};
        const std::size_t from = p_->recorder->exchangeCount();
        StallMonitor stalls;
        stalls.start();
        QPushButton* button =
            save ? main_->TabSheet2->ParameterSpeichern : main_->TabSheet2->DefProfi_Btn;
        button->setEnabled(true);
        QTimer::singleShot(0, button, &QPushButton::click);
        QTRY_VERIFY_WITH_TIMEOUT(p_->recorder->writeRequestsFor(parameter, from).size() ==
                                         written.size() &&
                                     !main_->connection().busy(),
                                 5000);
        QVERIFY2(stalls.maxStallMs() <= StallMonitor::kMaxStallMs,
                 qPrintable(stalls.failureText()));
        std::vector<std::int32_t> values;
        for (const ExchangeRecorder::Exchange& w :
             p_->recorder->writeRequestsFor(parameter, from)) {
            values.push_back(w.value);
        }
        QCOMPARE(values, written);
        if (save) {
            QCOMPARE(main_->StatusBar1->currentMessage(),
                     QStringLiteral("Daten wurden erfolgreich gespeichert..."));
        }
    }

private:
    static void addOperations() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("Parameter tab read") << QStringLiteral("setup read");
        QTest::newRow("Parameter tab write") << QStringLiteral("setup write");
        QTest::newRow("parameter list read") << QStringLiteral("list read");
        QTest::newRow("motor set read") << QStringLiteral("motor read");
        QTest::newRow("motor set write") << QStringLiteral("motor write");
    }

    // What the user clicks to start the operation.
    std::function<void()> starter(const QString& operation) {
        if (operation == QLatin1String("setup read")) {
            return [this] { main_->TabSheet2->Read_Btn->click(); };
        }
        if (operation == QLatin1String("setup write")) {
            return [this] { main_->TabSheet2->Write_Btn->click(); };
        }
        if (operation == QLatin1String("list read")) {
            return [this] {
                main_->TabSheet2->ShowParameterlist_Btn->click();
                list_->Read_Btn->click();
            };
        }
        if (operation == QLatin1String("motor read")) {
            return [this] { main_->TabSheet5->GetMotVal_Btn->click(); };
        }
        return [this] {
            main_->session().accessFlag = 1;
            main_->TabSheet5->applyAccess();
            for (const MotorParameter& entry : main_->TabSheet5->table().entries()) {
                main_->TabSheet5->edit(entry.stem)->setText(QStringLiteral("1"));
            }
            main_->TabSheet5->SetMotVal_Btn->click();
        };
    }

    // True once the operation has made a few requests and still runs.
    std::function<bool()> underWay(const QString& operation) {
        const std::size_t from = p_->recorder->exchangeCount();
        const bool motor = operation.startsWith(QLatin1String("motor"));
        return [this, from, motor] {
            const bool several = motor ? p_->recorder->requestsFor(300, from).size() >= 8
                                       : p_->recorder->requestsFrom(from) >= 4;
            return several && main_->connection().busy();
        };
    }

    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ConnectedProgram> p_;
    TMain_Frm* main_ = nullptr;
    TParameterliste_Frm* list_ = nullptr;
    QPushButton* stop_ = nullptr;
};

QTEST_MAIN(ParameterSetsRealTimeTest)
#include "ParameterSetsRealTimeTest.moc"
