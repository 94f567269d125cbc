#include "ConnectionStrip.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "PositionTab.h"
#include "ScriptedDialogService.h"
#include "TMain_Frm.h"
#include "TrelvikProgram.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace gui_test;

// The program as a user runs it: the main window against the embedded drive on a line that keeps
// the pace of a real bus, connected with the Init button and moved from the Position tab.
class RealTimeMoveTest : public QObject {
    Q_OBJECT

private slots:
    void init() { home_ = FreshCase(vline::TimingMode::RealTime); }

    void initAndStartMoveTheDrive() {
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, {QStringLiteral("trelvik"), QStringLiteral("/NOSPLASH")});
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        PositionTab& tab = *main->TabSheet1;

        main->strip->Init_Btn->click();
        QVERIFY(dialogs.calls.empty());
        QVERIFY(!main->strip->Init_Btn->isEnabled());

        const double start = vdrive::EmbeddedLine::drive()->status().position;
        const auto target = static_cast<std::int32_t>(std::lround(start)) + 200;
        Choose(tab.STW_CB, 1); // "START"
        tab.Sollpos_ED->setText(QString::number(target));
        Leave(tab.Sollpos_ED);

        QTRY_VERIFY_WITH_TIMEOUT(
            std::abs(vdrive::EmbeddedLine::drive()->status().position - target) < 1.0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(tab.Zielreached_Lab->text(),
                                  LookupText(1, QStringLiteral("Ziel_reached")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            tab.Istpos_Lab->text().contains(QLatin1Char(' ') + QString::number(target)), 5000);
        QVERIFY(dialogs.calls.empty());
        main->close();
    }

    // A close while Init is uploading the setup parameters, right after the upload, or once the
    // connection is up: the opening gives way, then the connection or the program ends as after
    // any other close.
    void closingInAnyPhaseOfTheConnection_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("program");
        for (const char* phase : {"upload", "settling", "connected"}) {
            QTest::addRow("%s, close the connection", phase) << QString::fromLatin1(phase) << false;
            QTest::addRow("%s, close the program", phase) << QString::fromLatin1(phase) << true;
        }
    }

    void closingInAnyPhaseOfTheConnection() {
        QFETCH(QString, phase);
        QFETCH(bool, program);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        const auto recorder = ExchangeRecorder::Install();
        ScriptedDialogService dialogs;
        TrelvikProgram trelvik(dialogs, {QStringLiteral("trelvik"), QStringLiteral("/NOSPLASH")});
        QVERIFY(trelvik.start());
        TMain_Frm* main = trelvik.mainWindow();

        bool opening = false;
        bool asked = false;
        std::size_t beforeClose = 0;
        const auto close = [&] {
            asked = true;
            beforeClose = recorder->exchanges().size();
            if (program) {
                main->close();
            } else {
                main->DeInit_BtnClick();
            }
        };
        // Runs while Init waits for the drive's answers.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (asked || !opening) {
                return;
            }
            // Parameter 1 is in the middle of the upload; 0x443F is set once it is done, before
            // the drive is left to settle.
            const bool now = phase == QStringLiteral("upload")
                                 ? !recorder->requestsFor(1).empty()
                                 : phase == QStringLiteral("settling") &&
                                       main->session().link.outgoing().PZD1 == 0x443F;
            if (now) {
                close();
            }
        });
        watch.start(1);
        opening = true;
        main->Init_BtnClick();
        opening = false;
        if (phase == QStringLiteral("connected")) {
            QVERIFY(!asked);
            close();
        }
        QVERIFY(asked);

        QVERIFY(!main->session().cyclicThread);
        QVERIFY2(dialogs.calls.empty(),
                 dialogs.calls.empty() ? "" : qPrintable(dialogs.calls[0].text));
        if (phase == QStringLiteral("upload")) {
            // The upload stopped: its last parameter was never asked for.
            QVERIFY(recorder->requestsFor(964).empty());
        }
        if (program) {
            QVERIFY(!main->isVisible());
            // The closing read of the actual position carried the control word without the start
            // bit, and the drive was left with that word.
            const auto reads = recorder->requestsFor(40, beforeClose);
            QVERIFY(std::any_of(reads.begin(), reads.end(),
                                [](const auto& read) { return (read.controlWord & 0x10) == 0; }));
            QCOMPARE(recorder->exchanges().back().controlWord & 0x10, 0);
        } else {
            QVERIFY(!main->session().link.facade());
            QVERIFY(main->strip->Init_Btn->isEnabled());
            QCOMPARE(main->StatusBar1->currentMessage(),
                     LookupText(1, QStringLiteral("Kommunikation_schliessen_OK")));
            main->close();
        }
    }

private:
    std::unique_ptr<TestHome> home_;
};

int main(int argc, char** argv) {
    qputenv("TRELVIK_VLINE_TIMING", "realtime");
    QApplication application(argc, argv);
    RealTimeMoveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RealTimeMoveTest.moc"
