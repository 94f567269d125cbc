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
#include <QTest>

#include <cmath>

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
