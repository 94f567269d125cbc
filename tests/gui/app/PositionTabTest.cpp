#include "PositionTab.h"
#include "ConnectionStrip.h"
#include "ControlWord.h"
#include "CriticalSection.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "ParameterTab.h"
#include "ParameterTabHost.h"
#include "PkwErrorTexts.h"
#include "PositionBar.h"
#include "ScriptedDialogService.h"
#include "TMain_Frm.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "TrelvikProgram.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace gui_test;

namespace {

const QStringList kNoSplash = {QStringLiteral("app_position_gui_tests"),
                               QStringLiteral("/NOSPLASH")};

std::uint16_t Word(TMain_Frm* main, std::int16_t PPO2::*word) {
    return static_cast<std::uint16_t>(main->session().link.outgoing().*word);
}

std::int32_t DriveParameter(std::uint16_t number) {
    return vdrive::EmbeddedLine::drive()->parameter(number).value_or(-99999);
}

// Press a mark, move the mouse by dx while it is held, and let go.
void Drag(QWidget* mark, int dx) {
    const QPointF press(4, 4);
    const QPointF to(4 + dx, 4);
    QMouseEvent down(QEvent::MouseButtonPress, press, mark->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mark, &down);
    QMouseEvent move(QEvent::MouseMove, to, mark->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(mark, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, to, mark->mapToGlobal(to), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(mark, &up);
}

} // namespace

class PositionTabTest : public QObject {
    Q_OBJECT

private slots:
    void init() { home_ = FreshCase(vline::TimingMode::Fast); }

    void aNewTargetAlternatesTheWholeControlWord() {
        const struct {
            std::uint16_t before;
            std::uint16_t after;
        } cases[] = {{0x447F, 0x443F}, {0x443F, 0x447F}, {0x453F, 0x447F}, {0x0000, 0x447F}};
        for (const auto& c : cases) {
            QCOMPARE(control_word::AfterNewTarget(c.before), c.after);
        }
    }

    void startAndTwoTargetsMoveTheDrive() {
        ConnectedProgram p;
        PositionTab& t = p.tab();
        Choose(t.STW_CB, 1); // "START"
        QCOMPARE(Word(p.main, &PPO2::PZD1), std::uint16_t{0x447F});
        // Bits set before (here the reference bit) do not survive a new target.
        p.main->session().link.setControlWord(static_cast<std::int16_t>(0x447F | 0x0800));
        const auto start = static_cast<std::int32_t>(
            std::lround(vdrive::EmbeddedLine::drive()->status().position));
        const std::int32_t first = start + 300;
        const std::int32_t second = start + 150;
        t.Sollpos_ED->setText(QString::number(first));
        Leave(t.Sollpos_ED);
        QCOMPARE(Word(p.main, &PPO2::PZD1), std::uint16_t{0x447F});
        QCOMPARE(DriveParameter(39), first);
        t.Sollpos3_ED->setText(QString::number(second));
        Leave(t.Sollpos3_ED);
        QCOMPARE(Word(p.main, &PPO2::PZD1), std::uint16_t{0x443F});
        QCOMPARE(DriveParameter(39), second);
        QCOMPARE(p.program->document().TargetPosition(), second);
        QCOMPARE(p.main->TabSheet2->Sollpos2_ED->text(), QString::number(second));

        QTRY_COMPARE_WITH_TIMEOUT(t.Zielreached_Lab->text(),
                                  LookupText(1, QStringLiteral("Ziel_reached")), 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(
            t.Istpos_Lab->text().contains(QLatin1Char(' ') + QString::number(second)),
            qPrintable(t.Istpos_Lab->text()), 5000);
        QVERIFY(std::abs(vdrive::EmbeddedLine::drive()->status().position - second) < 1.0);
        QVERIFY(p.dialogs.calls.empty());
    }

    void offTwoIsSeenLowInExactlyOneExchange() {
        ConnectedProgram p;
        QTRY_VERIFY_WITH_TIMEOUT(p.recorder->exchanges().size() > 5, 5000);
        p.recorder->clear();
        Choose(p.tab().STW_CB, 4); // "AUS 2"
        QTRY_VERIFY_WITH_TIMEOUT(p.recorder->exchanges().size() > 20, 5000);
        // The bit is low only in the telegrams of the one write without a parameter request
        // (PKE 0); every exchange before and after carries it high.
        const std::vector<ExchangeRecorder::Exchange> exchanges = p.recorder->exchanges();
        const auto isLow = [](const ExchangeRecorder::Exchange& e) {
            return (e.controlWord & 0x0002) == 0;
        };
        const auto first = std::find_if(exchanges.begin(), exchanges.end(), isLow);
        QVERIFY(first != exchanges.end());
        const auto end = std::find_if_not(first, exchanges.end(), isLow);
        QVERIFY(std::none_of(end, exchanges.end(), isLow));
        QVERIFY(std::all_of(first, end, [](const auto& e) { return e.pke == 0; }));
        QVERIFY(std::none_of(exchanges.begin(), first, [](const auto& e) { return e.pke == 0; }));
        QVERIFY(end != exchanges.end());
        QCOMPARE(Word(p.main, &PPO2::PZD1), std::uint16_t{0x443F});
    }

    void referenceAndJogBits() {
        ConnectedProgram p;
        PositionTab& t = p.tab();
        Choose(t.STW_CB, 0); // "Referenzieren"
        std::uint16_t word = Word(p.main, &PPO2::PZD1);
        QVERIFY(word & 0x0800);
        QCOMPARE(word & 0x0010, 0);
        QVERIFY(p.main->TabSheet2->Lageist_ED->isEnabled());
        QVERIFY(!t.Sollpos_ED->isEnabled());
        Choose(t.STW_CB, 2); // "STOP": the reference bit goes, the targets come back
        QCOMPARE(Word(p.main, &PPO2::PZD1) & 0x0800, 0);
        QVERIFY(t.Sollpos_ED->isEnabled());
        QVERIFY(!p.main->TabSheet2->Lageist_ED->isEnabled());

        const struct {
            QPushButton* button;
            std::uint16_t bit;
        } jogs[] = {{t.TipMinus_Btn, 0x0100}, {t.TipPlus_Btn, 0x0200}};
        for (const auto& jog : jogs) {
            QTest::mousePress(jog.button, Qt::LeftButton);
            QCOMPARE(Word(p.main, &PPO2::PZD1) & 0x0300, jog.bit);
            QTest::mouseRelease(jog.button, Qt::LeftButton);
            QCOMPARE(Word(p.main, &PPO2::PZD1) & 0x0300, 0);
        }
    }

    void aSelectedBlockGoesIntoItsWord_data() {
        QTest::addColumn<int>("ppo");
        QTest::addColumn<int>("word");
        QTest::newRow("PPO2: PZD6") << 1 << 6;
        QTest::newRow("PPO1: PZD2") << 0 << 2;
    }

    void aSelectedBlockGoesIntoItsWord() {
        QFETCH(int, ppo);
        QFETCH(int, word);
        ConnectedProgram p(ppo);
        PositionTab& t = p.tab();
        std::int16_t PPO2::*const member = word == 6 ? &PPO2::PZD6 : &PPO2::PZD2;
        const QList<QWidget*> locked = {t.Sollpos_ED,       t.Sollpos3_ED,
                                        t.Sollgesch_ED,     t.maxSollstrom_ED,
                                        t.Bar->Sollpos_Img, p.main->TabSheet2->Sollpos2_ED};
        Choose(t.BlockAus_CB, 5);
        QCOMPARE(Word(p.main, member), std::uint16_t{0x0500});
        for (QWidget* control : locked) {
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.recorder->lastWord(word), std::uint16_t{0x0500}, 5000);
        Choose(t.BlockAus_CB, 0);
        QCOMPARE(Word(p.main, member), std::uint16_t{0});
        for (QWidget* control : locked) {
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
        }
    }

    void marksStayOnTheScaleAndInOrder() {
        QCOMPARE(PositionBar::PositionAt(25, -3000, 3000), -3000);
        QCOMPARE(PositionBar::PositionAt(352, -3000, 3000), 3000);
        QCOMPARE(PositionBar::PositionAt(188, -3000, 3000), -10);
        QCOMPARE(PositionBar::PositionAt(200, 500, 500), 500);

        const struct {
            const char* mark;
            int lowerLeft, upperLeft, targetLeft, dx;
            int expectedLeft;
        } cases[] = {
            {"EndStart_Img", 100, 200, 150, 500, 199}, // onto the upper mark: one pixel left
            {"EndStart_Img", 100, 200, 150, -500, 25}, {"EndEnd_Img", 100, 200, 150, -500, 101},
            {"EndEnd_Img", 100, 200, 150, 500, 352},   {"Sollpos_Img", 100, 200, 150, 500, 352},
            {"Sollpos_Img", 100, 200, 150, -500, 25},  {"Sollpos_Img", 100, 200, 150, 30, 180},
        };
        for (const auto& c : cases) {
            PositionBar bar;
            bar.EndStart_Img->move(c.lowerLeft, 2);
            bar.EndEnd_Img->move(c.upperLeft, 2);
            bar.Sollpos_Img->move(c.targetLeft, 2);
            QLabel* mark = bar.findChild<QLabel*>(QString::fromLatin1(c.mark));
            QList<int> released;
            connect(&bar, &PositionBar::markReleased,
                    [&](PositionBar::Mark, int left) { released << left; });
            Drag(mark, c.dx);
            QCOMPARE(mark->x(), c.expectedLeft);
            QCOMPARE(released, QList<int>{c.expectedLeft});
            QCOMPARE(mark->property("Tag").toInt(), -1);
        }
    }

    void draggingTheLowerLimitOntoTheUpperWritesIt() {
        ConnectedProgram p;
        TMyDocument& document = p.program->document();
        document.SetLowerLimit(-1000);
        document.SetUpperLimit(1000);
        PositionBar& bar = *p.tab().Bar;
        QVERIFY(bar.EndStart_Img->isVisible());
        QSignalSpy released(&bar, &PositionBar::markReleased);
        Drag(bar.EndStart_Img, 400);
        // It stopped one pixel left of the upper mark; the document then places it anew.
        QCOMPARE(released.size(), 1);
        const int left = released[0][1].toInt();
        QCOMPARE(left, bar.EndEnd_Img->x() - 1);
        const std::int32_t limit = PositionBar::PositionAt(left, -3000, 3000);
        QCOMPARE(document.LowerLimit(), limit);
        QCOMPARE(DriveParameter(6), limit);
        QCOMPARE(p.main->TabSheet2->anfangEnd_ED->text(), QString::number(limit));
    }

    void acknowledgingClearsAnInjectedFault() {
        ConnectedProgram p;
        QVERIFY(vdrive::EmbeddedLine::drive()->injectFault(4));
        QTRY_VERIFY_WITH_TIMEOUT(
            Word(p.main, &PPO2::PZD1) && (p.main->session().link.statusWord() & 0x0008) != 0, 5000);
        p.tab().Quittieren_Btn->click();
        QCOMPARE(vdrive::EmbeddedLine::drive()->status().activeFaults, std::uint16_t{0});
        QVERIFY(p.tab().Quittieren_Btn->isEnabled());
        QCOMPARE(Word(p.main, &PPO2::PZD1) & 0x0080, 0);
        QTRY_COMPARE_WITH_TIMEOUT(p.tab().ErrNum_Lab->text(), QStringLiteral("-"), 5000);
    }

    void anErrorAnswerIsShownWithItsText() {
        ConnectedProgram p;
        ParameterTab& parameters = *p.main->TabSheet2;
        p.main->PageControl1->setCurrentIndex(1); // idle: no monitoring reads in between
        LetMonitoringPassEnd();
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        parameters.Sollpos2_ED->setText(QStringLiteral("120"));
        Leave(parameters.Sollpos2_ED);
        QTRY_COMPARE_WITH_TIMEOUT(parameters.Label43->text(), QStringLiteral("17"), 5000);
        QCOMPARE(parameters.Label47->text(), LookupText(1, QStringLiteral("Fehler")));
        QCOMPARE(parameters.Label47->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(parameters.Label59->text(), LookupText(1, QStringLiteral("Parameterfehler")));
        QCOMPARE(parameters.Label3->text(), QStringLiteral("39"));
        QCOMPARE(parameters.Label57->text(), *PkwErrorText(17, true));

        // The display on its own: identifiers 8 and above count as no error; an unknown
        // number keeps the labels.
        PPO2 answer;
        answer.PKE = static_cast<std::int16_t>(0x7000 | 41);
        answer.PWE2 = 100;
        parameters.showParameterError(answer);
        QCOMPARE(parameters.Label3->text(), QStringLiteral("41"));
        QCOMPARE(parameters.Label57->text(), QStringLiteral("''"));
        answer.PWE2 = 55;
        parameters.showParameterError(answer);
        QCOMPARE(parameters.Label43->text(), QStringLiteral("100"));
        answer.PKE = static_cast<std::int16_t>(0x8000 | 41);
        parameters.showParameterError(answer);
        QCOMPARE(parameters.Label47->text(), QStringLiteral("kein Fehler!"));
        QCOMPARE(parameters.Label43->text(), QStringLiteral(" - "));
    }

    void badNumbersAreReportedAndSendNothing() {
        ConnectedProgram p;
        PositionTab& t = p.tab();
        ParameterTab& parameters = *p.main->TabSheet2;
        Choose(t.STW_CB, 1); // "START"
        const std::uint16_t word = Word(p.main, &PPO2::PZD1);
        const std::int32_t target = DriveParameter(39);
        const std::int32_t speed = DriveParameter(41);
        const std::int32_t lower = DriveParameter(6);
        const std::int32_t scaleStart = p.program->document().ScaleStart();
        // Each field is left where the user sees it; the current limit only in the external
        // set-point mode.
        const struct {
            QLineEdit* edit;
            const char* typed;
            const char* shownAfter;
            QWidget* page;
            bool externalMode;
        } cases[] = {
            {t.Sollpos_ED, "12a", "0", &t, false},
            {t.Sollpos3_ED, "", "0", &t, false},
            {t.Sollgesch_ED, "fast", "fast", &t, false},
            {t.anfang_ED, "-", "-", &t, false},
            {parameters.anfangEnd_ED, "--5", "--5", &parameters, false},
            {parameters.EndeEnd_ED, "9x", "9x", &parameters, false},
            {t.maxSollstrom_ED, "1e3", "1e3", &t, true},
        };
        for (const auto& c : cases) {
            p.main->PageControl1->setCurrentWidget(c.page);
            p.main->parameterHost().setExternalSetPointMode(c.externalMode);
            p.dialogs.calls.clear();
            c.edit->setText(QString::fromLatin1(c.typed));
            Leave(c.edit);
            QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
            QCOMPARE(p.dialogs.calls[0].text, LookupText(1, QStringLiteral("IntNeeded")));
            QCOMPARE(p.dialogs.calls[0].caption, QStringLiteral("Error"));
            QCOMPARE(p.dialogs.calls[0].icon, MessageIcon::Stop);
            QCOMPARE(c.edit->text(), QString::fromLatin1(c.shownAfter));
        }
        QCOMPARE(Word(p.main, &PPO2::PZD1), word);
        QCOMPARE(DriveParameter(39), target);
        QCOMPARE(DriveParameter(41), speed);
        QCOMPARE(DriveParameter(6), lower);
        QCOMPARE(p.program->document().ScaleStart(), scaleStart);
    }

    void aSpeedSetPointIsWrittenAsDriveUnits() {
        ConnectedProgram p;
        const struct {
            const char* typed;
            std::int32_t written; // -1: refused before anything is sent
        } cases[] = {
            {"50", 8192}, {"0", 0},       {"199", 32604},  {"200", -1},
            {"-50", -1},  {"131072", -1}, {"2000000", -1}, {"7", 1146},
        };
        for (const auto& c : cases) {
            p.dialogs.calls.clear();
            const std::int32_t before = DriveParameter(41);
            const QString documentBefore = p.program->document().SpeedSetPoint();
            p.tab().Sollgesch_ED->setText(QString::fromLatin1(c.typed));
            Leave(p.tab().Sollgesch_ED);
            if (c.written < 0) {
                QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
                QCOMPARE(p.dialogs.calls[0].text, LookupText(1, QStringLiteral("SpeedRange")));
                QCOMPARE(p.dialogs.calls[0].caption, QStringLiteral("Error"));
                QCOMPARE(p.dialogs.calls[0].icon, MessageIcon::Stop);
                QCOMPARE(DriveParameter(41), before);
                QCOMPARE(p.program->document().SpeedSetPoint(), documentBefore);
            } else {
                QVERIFY2(p.dialogs.calls.empty(), c.typed);
                QCOMPARE(DriveParameter(41), c.written);
                QCOMPARE(p.program->document().SpeedSetPoint(), QString::fromLatin1(c.typed));
            }
        }
    }

    // A value the drive answers with an error is marked beside the field until one is taken.
    void aSpeedTheDriveRefusesIsMarkedBesideTheField() {
        ConnectedProgram p;
        PositionTab& t = p.tab();
        // The Position tab stays shown, so its fields can be left; no monitoring reads in between.
        p.main->session().cyclicThread->setMode(TTimerThread::kIdleMode);
        LetMonitoringPassEnd();
        QVERIFY(!t.SpeedRefused_Lab->isVisibleTo(&t));
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        t.Sollgesch_ED->setText(QStringLiteral("60"));
        Leave(t.Sollgesch_ED);
        QVERIFY(t.SpeedRefused_Lab->isVisibleTo(&t));
        QVERIFY(!t.SollGesch_Lab->isVisibleTo(&t));
        QCOMPARE(t.SpeedRefused_Lab->text(),
                 LookupText(1, QStringLiteral("SpeedRefused")) + QStringLiteral(" (17)"));
        QCOMPARE(t.SpeedRefused_Lab->toolTip(), *PkwErrorText(17, true));
        QCOMPARE(t.SpeedRefused_Lab->palette().color(QPalette::WindowText), QColor(Qt::red));

        // A refusal of another parameter leaves the mark alone.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        t.Sollpos_ED->setText(QStringLiteral("100"));
        Leave(t.Sollpos_ED);
        QVERIFY(t.SpeedRefused_Lab->isVisibleTo(&t));

        // Another value shown, here from the document, takes the mark away.
        p.program->document().SetSpeedSetPoint(QStringLiteral("30"));
        QVERIFY(!t.SpeedRefused_Lab->isVisibleTo(&t));
        QVERIFY(t.SollGesch_Lab->isVisibleTo(&t));

        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        Leave(t.Sollgesch_ED);
        QVERIFY(t.SpeedRefused_Lab->isVisibleTo(&t));
        t.Sollgesch_ED->setText(QStringLiteral("40"));
        Leave(t.Sollgesch_ED);
        QCOMPARE(DriveParameter(41), 6553);
        QVERIFY(!t.SpeedRefused_Lab->isVisibleTo(&t));
        QVERIFY(t.SollGesch_Lab->isVisibleTo(&t));
    }

    void tabsSetTheThreadsMode() {
        ConnectedProgram p;
        const std::int32_t modes[] = {TTimerThread::kMonitoringMode, TTimerThread::kIdleMode,
                                      TTimerThread::kIdleMode, TTimerThread::kMonitoringMode,
                                      TTimerThread::kMonitoringMode};
        for (int index : {1, 2, 3, 0}) {
            p.main->PageControl1->setCurrentIndex(index);
            QCOMPARE(p.main->session().cyclicThread->mode(), modes[index]);
        }
    }

    // The stored telegram takes effect at start without a click, and a click on the other one
    // then moves the rows again.
    void theTelegramLayoutMovesTheRows_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("PPO1 stored") << 0;
        QTest::newRow("PPO2 stored") << 1;
    }

    void theTelegramLayoutMovesTheRows() {
        QFETCH(int, stored);
        StoreSettings({{"Baudrate", 9}, {"PPO", stored}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        TMain_Frm* main = program.mainWindow();
        PositionTab& t = *main->TabSheet1;
        const auto checkLayout = [&t](int ppo) {
            const int height = ppo == 1 ? 137 : 113;
            const int base = ppo == 1 ? 72 : 40;
            QCOMPARE(t.GroupBox9->height(), height);
            QCOMPARE(t.GroupBox10->height(), height);
            QCOMPARE(t.GroupBox12->y(), height + 263);
            QCOMPARE(t.GroupBox5->y(), height + 263);
            QCOMPARE(t.AktualBlock_Lab->y(), base);
            QCOMPARE(t.HZSW_Lab->y(), base + 16);
            QCOMPARE(t.Temperatur_Lab->y(), base + 32);
            QCOMPARE(t.BlockAus_CB->y(), height - 41);
            QCOMPARE(t.Label22->y(), height - 41);
            for (QWidget* shown : std::initializer_list<QWidget*>{t.maxSollstrom_ED, t.Label45,
                                                                  t.Iststrom_Lab, t.Istgesch_Lab}) {
                QCOMPARE(shown->isVisibleTo(&t), ppo == 1);
            }
        };
        QCOMPARE(main->strip->RadioGroup1->itemIndex(), stored);
        checkLayout(stored);
        if (QTest::currentTestFailed()) {
            return;
        }
        main->strip->RadioGroup1->findChildren<QRadioButton*>().at(1 - stored)->click();
        checkLayout(1 - stored);
    }

    // A disabled mark ignores the mouse: neither the drive nor the document learns of a drag.
    void disabledMarksStayPut() {
        {
            ConnectedProgram p;
            PositionTab& t = p.tab();
            Choose(t.STW_CB, 1);      // "START"
            Choose(t.BlockAus_CB, 5); // a block locks the target
            QVERIFY(!t.Bar->Sollpos_Img->isEnabled());
            const std::uint16_t word = Word(p.main, &PPO2::PZD1);
            const std::int32_t target = p.program->document().TargetPosition();
            const int left = t.Bar->Sollpos_Img->x();
            p.recorder->clear();
            Drag(t.Bar->Sollpos_Img, 60);
            QTest::qWait(100);
            QCOMPARE(t.Bar->Sollpos_Img->x(), left);
            QCOMPARE(Word(p.main, &PPO2::PZD1), word);
            QCOMPARE(p.program->document().TargetPosition(), target);
            QVERIFY(p.recorder->writtenParameters().empty());
        }
        StoreSettings({{"Baudrate", 9}});
        ScriptedDialogService dialogs;
        TrelvikProgram program(dialogs, kNoSplash);
        QVERIFY(program.start());
        PositionBar& bar = *program.mainWindow()->TabSheet1->Bar;
        const std::int32_t lower = program.document().LowerLimit();
        const std::int32_t upper = program.document().UpperLimit();
        for (QLabel* mark : {bar.EndStart_Img, bar.EndEnd_Img, bar.Sollpos_Img}) {
            const int left = mark->x();
            Drag(mark, -60);
            QCOMPARE(mark->x(), left);
            QCOMPARE(mark->property("Tag").toInt(), -1);
        }
        QCOMPARE(program.document().LowerLimit(), lower);
        QCOMPARE(program.document().UpperLimit(), upper);
    }

private:
    std::unique_ptr<TestHome> home_;
};

int main(int argc, char** argv) {
    qputenv("TRELVIK_VLINE_TIMING", "fast");
    QApplication application(argc, argv);
    PositionTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PositionTabTest.moc"
