/*
 * Tests the Parameter tab on its own, with FakeDriveLink in place of the drive and RecordingHost
 * acting as both the setup-parameter host and the status sink. Each test builds a Fixture and sets
 * what the fake link will answer. It then clicks one of the tab's buttons and checks the labels,
 * the reads and writes the link recorded, the dialogs shown, and what the host received. A fresh
 * TestHome is created before each test.
 */
#include "DriveParameters.h"
#include "FakeDriveLink.h"
#include "LookupText.h"
#include "ParameterTab.h"
#include "PkwErrorTexts.h"
#include "ScriptedDialogService.h"
#include "SetupParameterHost.h"
#include "StatusSink.h"
#include "TestHome.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

// The Parameter tab on its own, against a fake drive link and a recording host: no main window.
class ParameterTabLinkTest : public QObject {
    Q_OBJECT

    class RecordingHost : public SetupParameterHost, public StatusSink {
    public:
        // Stores whatever shared values the tab sets and returns them on the next read, so the
        // tab's own round trip through the host can be seen.
        SharedSetupValues sharedSetupValues() const override { return values; }
        void setSharedSetupValues(const SharedSetupValues& shared) override { values = shared; }
        int masterTelegram() const override { return master; }
        void setExternalSetPointMode(bool) override {}
        QString lastOpenedFileName() const override { return {}; }
        // Records the page the tab hands over after a read, so a test can check that it is the tab
        // itself.
        void setupParametersRead(QWidget& page) override { shownPage = &page; }
        void setStatusText(const QString& text) override { status = text; }

        SharedSetupValues values;
        // This is the master telegram the tab compares the slave telegram against, so a test sets
        // it before clicking Read.
        int master = 1;
        QWidget* shownPage = nullptr;
        QString status;
    };

    // Members are constructed in declaration order, so the link, the dialog service and the host
    // exist before the tab that takes references to them. The host is passed twice, once for each
    // interface it implements.
    struct Fixture {
        FakeDriveLink link;
        ScriptedDialogService dialogs;
        RecordingHost host;
        ParameterTab tab{link, dialogs, host, host};
    };

private slots:
    void init() { home_ = std::make_unique<TestHome>(); }

    // "Parameterfehler anzeigen" reads the target and shows the answer the link received.
    void theErrorButtonShowsTheLastAnswerOfTheLink() {
        const struct {
            const char* what;
            std::uint16_t pke;
            std::int16_t errorNumber;
            const char* parameter;
            const char* number;
            QString description;
        } cases[] = {
            {"error answer", 0x7000 | 39, 17, "39", "17", *PkwErrorText(17, true)},
            {"value answer", 0x1000 | 39, 0, " - ", " - ", QStringLiteral(" - ")},
        };
        // Each case gets a new Fixture, so no answer or recorded read carries over from the case
        // before.
        for (const auto& c : cases) {
            Fixture f;
            // PKE is a signed 16-bit word, so the unsigned code is cast. Both codes here stay
            // below 0x8000.
            f.link.in.PKE = static_cast<std::int16_t>(c.pke);
            f.link.in.PWE2 = c.errorNumber;
            f.tab.Button2->click();
            // The button reads only the target position at index 0, and in both cases it reads the
            // same thing.
            QCOMPARE(f.link.reads,
                     (std::vector<std::pair<int, int>>{{drive_parameter::kTargetPosition, 0}}));
            QCOMPARE(f.tab.Label3->text(), QString::fromLatin1(c.parameter));
            QCOMPARE(f.tab.Label43->text(), QString::fromLatin1(c.number));
            QCOMPARE(f.tab.Label57->text(), c.description);
        }
    }

    // Reading the setup parameters: a slave telegram other than the master's is a warning, the
    // host shows the tab with the connection's controls, and the fields that do not apply lock.
    void readingWarnsOfAnotherTelegramAndHandsThePageToTheHost() {
        Fixture f;
        f.host.master = 0;
        // The fake answers parameter 922 with 2, which the combo box shows at index 1. That does
        // not match the host's master value of 0, so exactly one warning is expected.
        f.link.values[{922, 0}] = 2;
        f.tab.Read_Btn->click();
        QCOMPARE(f.tab.Telegramm_CB->currentIndex(), 1);
        QCOMPARE(f.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(f.dialogs.calls[0].text, LookupText(1, "otherPPO"));
        QCOMPARE(f.dialogs.calls[0].caption, QStringLiteral("Warning"));
        QCOMPARE(f.host.shownPage, &f.tab);
        QCOMPARE(f.host.status, LookupText(1, "successfully_retreived"));
        QVERIFY(f.tab.extSollwert_RBtn->isEnabled());
        QVERIFY(!f.tab.Lageist_ED->isEnabled());
        QVERIFY(f.link.writes.empty());
    }

private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(ParameterTabLinkTest)
#include "ParameterTabLinkTest.moc"
