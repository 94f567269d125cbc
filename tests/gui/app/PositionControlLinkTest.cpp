#include "BusSession.h"
#include "BusStepQueue.h"
#include "FakeDriveLink.h"
#include "LookupText.h"
#include "PositionControl.h"
#include "PositionTab.h"
#include "ScriptedDialogService.h"
#include "TMyDocument.h"
#include "TRadioGroup.h"
#include "TestHome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// The Position tab's handlers against a fake drive link: what they hand the link is what would
// reach the drive.
class PositionControlLinkTest : public QObject {
    Q_OBJECT

    struct Fixture {
        BusSession session;
        FakeDriveLink link;
        BusStepQueue steps;
        TMyDocument document;
        ScriptedDialogService dialogs;
        PositionTab tab;
        TRadioGroup masterTelegram{QStringLiteral("Mastertelegramm"),
                                   {QStringLiteral("PPO1"), QStringLiteral("PPO2")}};
        PositionControl control{session, link, steps, document, dialogs, tab, masterTelegram};

        Fixture() {
            masterTelegram.setItemIndex(1);
            link.out.PZD1 = 0x443F;
        }
    };

private slots:
    void init() { home_ = std::make_unique<TestHome>(); }

    // "AUS 1" to "AUS 3" take their bit away for exactly one exchange, then give it back.
    void offCommandsPulseTheirBitForOneExchange() {
        const struct {
            int item;
            std::uint16_t bit;
        } cases[] = {{3, 0x0001}, {4, 0x0002}, {5, 0x0004}};
        for (const auto& c : cases) {
            Fixture f;
            f.tab.STW_CB->setCurrentIndex(c.item);
            f.control.STW_CBChange();
            QCOMPARE(f.link.exchangedControlWords,
                     std::vector<std::uint16_t>{static_cast<std::uint16_t>(0x443F & ~c.bit)});
            QCOMPARE(static_cast<std::uint16_t>(f.link.controlWord()), std::uint16_t{0x443F});
            QVERIFY(f.link.writes.empty());
        }
    }

    // Targets and software limits reach the drive as the typed values; a text that is not an
    // integer is reported and sends nothing.
    void setPointsAndLimitsAreWrittenByValue() {
        using Writes = std::vector<FakeDriveLink::Write>;
        const struct {
            const char* what;
            std::function<void(Fixture&)> leave;
            Writes writes;
            std::uint16_t controlWord;
            std::size_t boxes;
        } cases[] = {
            {"target while stopped",
             [](Fixture& f) {
                 f.tab.Sollpos_ED->setText(QStringLiteral("1500"));
                 f.control.Sollpos_EDExit(*f.tab.Sollpos_ED);
             },
             {{39, 1500}},
             0x443F,
             0},
            {"target while started: the new-set-point bit changes",
             [](Fixture& f) {
                 f.tab.STW_CB->setCurrentIndex(1);
                 f.tab.Sollpos_ED->setText(QStringLiteral("-70"));
                 f.control.Sollpos_EDExit(*f.tab.Sollpos_ED);
             },
             {{39, -70}},
             0x447F,
             0},
            {"lower limit",
             [](Fixture& f) { f.control.anfangEnd_EDExit(QStringLiteral("-20")); },
             {{6, -20}},
             0x443F,
             0},
            {"upper limit",
             [](Fixture& f) { f.control.EndeEnd_EDExit(QStringLiteral("900")); },
             {{7, 900}},
             0x443F,
             0},
            {"not an integer",
             [](Fixture& f) { f.control.EndeEnd_EDExit(QStringLiteral("9x")); },
             {},
             0x443F,
             1},
        };
        for (const auto& c : cases) {
            Fixture f;
            c.leave(f);
            QVERIFY2(f.link.writes == c.writes, c.what);
            QCOMPARE(static_cast<std::uint16_t>(f.link.controlWord()), c.controlWord);
            QCOMPARE(f.dialogs.calls.size(), c.boxes);
            for (const ScriptedDialogService::Call& box : f.dialogs.calls) {
                QCOMPARE(box.text, LookupText(1, QStringLiteral("IntNeeded")));
                QCOMPARE(box.caption, QStringLiteral("Error"));
            }
        }
    }

private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(PositionControlLinkTest)
#include "PositionControlLinkTest.moc"
