#include "ParameterTab.h"
#include "ConnectionStrip.h"
#include "EmbeddedLine.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "ScriptedDialogService.h"
#include "TMain_Frm.h"
#include "TMyDocument.h"
#include "TrelvikProgram.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace gui_test;

namespace {

const QStringList kNoSplash = {QStringLiteral("drive_parameter_gui_tests"),
                               QStringLiteral("/NOSPLASH")};

std::int32_t DriveValue(std::uint16_t number, std::uint16_t index = 0) {
    return vdrive::EmbeddedLine::drive()->parameter(number, index).value_or(-999999);
}

QString DriveText(std::uint16_t number) {
    return QString::number(DriveValue(number));
}

} // namespace

// The Parameter tab against the embedded virtual drive, connected through the main window.
class ParameterTabTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        home_ = FreshCase(vline::TimingMode::Fast);
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        dialogs_ = std::make_unique<ScriptedDialogService>();
        program_ = std::make_unique<TrelvikProgram>(*dialogs_, kNoSplash);
        QVERIFY(program_->start());
        main_ = program_->mainWindow();
        tab_ = main_->TabSheet2;
        main_->Init_BtnClick();
        QVERIFY(main_->session().facade);
        // The parameter tab keeps the cyclic thread idle, so only the test's accesses run.
        main_->PageControl1->setCurrentWidget(tab_);
        LetMonitoringPassEnd();
    }

    void cleanup() {
        program_.reset();
        dialogs_.reset();
    }

    void connectingFillsTheTabFromTheDrive() {
        QVERIFY2(dialogs_->calls.empty(),
                 dialogs_->calls.empty() ? "" : qPrintable(dialogs_->calls[0].text));
        QCOMPARE(tab_->Weg_p_Um_ED->text(), DriveText(2));
        QCOMPARE(tab_->Getriebeunters_ED->text(), DriveText(3));
        QCOMPARE(tab_->Edit8->text(), DriveText(10));
        QCOMPARE(tab_->Edit9->text(), DriveText(918));
        QCOMPARE(tab_->Lageist_ED->text(), DriveText(40));
        QCOMPARE(tab_->Edit7->text(), DriveText(8));
        QCOMPARE(tab_->anfangEnd_ED->text(), DriveText(6));
        QCOMPARE(tab_->EndeEnd_ED->text(), DriveText(7));
        QCOMPARE(tab_->Telegramm_CB->currentIndex(), DriveValue(922) - 1);
        QCOMPARE(tab_->Achsart_CB->currentIndex(), DriveValue(1) == 12 ? 1 : 0);
        const std::int32_t firmware = DriveValue(964, 3);
        QCOMPARE(tab_->Firm_Lab->text(), QStringLiteral("VOTR Firmware %1.%2.%3")
                                             .arg((firmware >> 12) & 0xF)
                                             .arg((firmware >> 8) & 0xF)
                                             .arg(firmware & 0xFF));
        const TMyDocument& document = program_->document();
        QCOMPARE(document.ReferenceSpeed(), DriveValue(8));
        QCOMPARE(document.PosP(), DriveValue(18, 1));
        QCOMPARE(document.SpeedI(), DriveValue(17, 2));
        QCOMPARE(document.PositionUnit(), tab_->Einheit_CB->currentText());
        QCOMPARE(main_->StatusBar1->currentMessage().isEmpty(), false);
    }

    // A rotary axis with the unit "°" (code 0x50) written field by field and read back.
    void singleFieldWritesReachTheDriveAndComeBackWithTheUpload() {
        Choose(tab_->Achsart_CB, 1);
        QCOMPARE(DriveValue(1), 12);
        QVERIFY(!tab_->Weg_p_Um_ED->isEnabled());
        Choose(tab_->Einheit_CB, 4);
        QCOMPARE(DriveValue(4), 0x50);
        QCOMPARE(program_->document().PositionUnit(), QString::fromUtf8("°"));
        tab_->Edit8->setText(QStringLiteral("12345"));
        Leave(tab_->Edit8);
        QCOMPARE(DriveValue(10), 12345);
        tab_->Edit14->setText(QStringLiteral("100"));
        Leave(tab_->Edit14);
        QCOMPARE(DriveValue(41), 16384);

        tab_->Edit8->setText(QStringLiteral("1"));
        tab_->Einheit_CB->setCurrentIndex(0);
        tab_->Read_Btn->click();
        QCOMPARE(tab_->Edit8->text(), QStringLiteral("12345"));
        QCOMPARE(tab_->Einheit_CB->currentText(), QString::fromUtf8("°"));
        QCOMPARE(tab_->Einheit_CB->count(), 6);
        QCOMPARE(main_->PageControl1->currentWidget(), tab_);
        QVERIFY(!tab_->Lageist_ED->isEnabled());
        QVERIFY(!main_->strip->Init_Btn->isEnabled());
        QCOMPARE(main_->StatusBar1->currentMessage(), LookupText(1, "successfully_retreived"));
    }

    void nodeNumberAndIntegerFieldsRejectBadInput() {
        const struct {
            const char* text;
            const char* key; // the box shown, or nothing when written
            const char* shownAfter;
        } cases[] = {
            {"127", "IDtooBig", "3"}, {"2", "IDtooBig", "3"}, {"abc", "IntNeeded", "abc"},
            {"126", nullptr, "126"},  {"3", nullptr, "3"},
        };
        for (const auto& c : cases) {
            dialogs_->calls.clear();
            const std::int32_t before = DriveValue(918);
            tab_->Edit9->setText(QString::fromLatin1(c.text));
            Leave(tab_->Edit9);
            QCOMPARE(tab_->Edit9->text(), QString::fromLatin1(c.shownAfter));
            if (c.key) {
                QCOMPARE(dialogs_->calls.size(), std::size_t{1});
                QCOMPARE(dialogs_->calls[0].text, LookupText(1, QString::fromLatin1(c.key)));
                QCOMPARE(dialogs_->calls[0].caption, QStringLiteral("Error"));
                QCOMPARE(DriveValue(918), before);
            } else {
                QVERIFY(dialogs_->calls.empty());
                QCOMPARE(DriveValue(918), QString::fromLatin1(c.text).toInt());
            }
        }
        // Every integer field: a bad text is reported and nothing is written.
        for (QLineEdit* field : {tab_->Weg_p_Um_ED, tab_->Getriebeunters_ED, tab_->Edit7,
                                 tab_->Edit8, tab_->Lageist_ED, tab_->Edit14}) {
            dialogs_->calls.clear();
            field->setText(QStringLiteral("12x"));
            Leave(field);
            QCOMPARE(dialogs_->calls.size(), std::size_t{1});
            QCOMPARE(dialogs_->calls[0].text, LookupText(1, "IntNeeded"));
        }
        QCOMPARE(DriveValue(2), 22000);
    }

    void downloadWritesTheFieldsAndTheOpenedFilesValues() {
        QTemporaryDir folder;
        const QString file = folder.filePath("old.kvd");
        QFile kvd(file);
        QVERIFY(kvd.open(QIODevice::WriteOnly));
        kvd.write("[AdiValues]\r\n918=5\r\n");
        kvd.close();
        main_->openDialogFileName = file;

        // The document's views rewrite the speed and limit fields, so it changes first.
        program_->document().SetSpeedSetPoint(QStringLiteral("100"));
        tab_->Edit7->setText(QStringLiteral("4321"));
        tab_->Edit8->setText(QStringLiteral("8765"));
        tab_->anfangEnd_ED->setText(QStringLiteral("-100"));
        tab_->EndeEnd_ED->setText(QStringLiteral("900"));
        tab_->Write_Btn->click();
        QVERIFY2(dialogs_->calls.empty(),
                 dialogs_->calls.empty() ? "" : qPrintable(dialogs_->calls[0].text));
        QCOMPARE(DriveValue(8), 4321);
        QCOMPARE(DriveValue(10), 8765);
        QCOMPARE(DriveValue(6), -100);
        QCOMPARE(DriveValue(7), 900);
        QCOMPARE(DriveValue(41), 16300);
        QCOMPARE(DriveValue(700), 3);
        QCOMPARE(DriveValue(918), 5);
        QCOMPARE(main_->StatusBar1->currentMessage().isEmpty(), false);
        QVERIFY(tab_->Write_Btn->isEnabled());
    }

    void saveRunsTheHandshakeAndReportsADriveThatNeverGetsReady() {
        tab_->ParameterSpeichern->click();
        QVERIFY(dialogs_->calls.empty());
        QCOMPARE(main_->StatusBar1->currentMessage(),
                 QStringLiteral("Daten wurden erfolgreich gespeichert..."));

        // The drive answers every request of the handshake with an error.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        tab_->ParameterSpeichern->click();
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].text, LookupText(1, "NoSave1"));
        QCOMPARE(dialogs_->calls[0].caption, QStringLiteral("Error"));
        QVERIFY(tab_->ParameterSpeichern->isEnabled());
    }

    void speedProposalsFollowTheGearRatio() {
        tab_->UpdateSpeedProposals();
        QVERIFY(tab_->Vorsch1_Lab->text().startsWith(QStringLiteral("P41 [100%] ")));
        QVERIFY(!tab_->Vorsch1_Lab->text().startsWith(QStringLiteral("P41 [100%] 0")));
        tab_->Getriebeunters_ED->setText(QStringLiteral("0"));
        tab_->UpdateSpeedProposals();
        const QString unit =
            tab_->Einheit_CB->currentText() + QLatin1Char('/') + tab_->Gesch_CB->currentText();
        QCOMPARE(tab_->Vorsch1_Lab->text(), QStringLiteral("P41 [100%] 0") + unit);
        QCOMPARE(tab_->Vorsch2_Lab->text(), LookupText(1, "Vorsch2_Lab") + " 0" + unit);
    }

private:
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ScriptedDialogService> dialogs_;
    std::unique_ptr<TrelvikProgram> program_;
    TMain_Frm* main_ = nullptr;
    ParameterTab* tab_ = nullptr;
};

int main(int argc, char** argv) {
    // The embedded drive answers at once.
    qputenv("TRELVIK_VLINE_TIMING", "fast");
    QApplication application(argc, argv);
    ParameterTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ParameterTabTest.moc"
