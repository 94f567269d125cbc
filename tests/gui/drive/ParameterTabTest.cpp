/*
 * Runs the Parameter tab inside the whole program. The tab is connected through the main window to
 * the embedded virtual drive, and the tests compare what it shows and writes with the drive's own
 * values, read back by DriveValue. Before each test, init stores settings, starts a fresh program,
 * connects it and selects the tab. cleanup destroys the program before the dialog service it holds
 * a reference to. The tests cover the upload on connecting, single-field writes on leaving a
 * field, the download and the checks that come before it, saving, input validation, and the speed
 * proposals derived from the gear ratio.
 */
#include "ParameterTab.h"
#include "ConnectionStrip.h"
#include "EmbeddedLine.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "ParameterTabHost.h"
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

#include <functional>
#include <memory>

using namespace gui_test;

namespace {

// Arguments handed to the program as its command line, so it starts without the splash screen.
const QStringList kNoSplash = {QStringLiteral("drive_parameter_gui_tests"),
                               QStringLiteral("/NOSPLASH")};

std::int32_t DriveValue(std::uint16_t number, std::uint16_t index = 0) {
    // Reads straight from the embedded drive, bypassing the program. A parameter the drive does
    // not hold yields -999999, which makes any comparison against a real field fail visibly.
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
        // A new TestHome with fast line timing for every test, so the settings and files of one
        // test do not leak into the next.
        home_ = FreshCase(vline::TimingMode::Fast);
        // The stored settings pick the interface, the baud rate, PPO setting 1 and slave address
        // 3, which the connect at Init_BtnClick then uses.
        StoreSettings({{"Baudrate", 9}, {"Interface", 0}, {"PPO", 1}, {"SlaveAddress", "3"}});
        dialogs_ = std::make_unique<ScriptedDialogService>();
        // The program gets the scripted dialog service, so every box it would show is recorded in
        // dialogs_->calls instead of waiting for a user.
        program_ = std::make_unique<TrelvikProgram>(*dialogs_, kNoSplash);
        QVERIFY(program_->start());
        main_ = program_->mainWindow();
        tab_ = main_->TabSheet2;
        // Connecting uploads the parameters into the tab. A null facade afterwards means the
        // connection failed, and the remaining checks would be meaningless.
        main_->Init_BtnClick();
        QVERIFY(main_->session().link.facade());
        // The parameter tab keeps the cyclic thread idle, so only the test's accesses run.
        main_->PageControl1->setCurrentWidget(tab_);
        LetMonitoringPassEnd();
    }

    void cleanup() {
        // The program goes first because it was given *dialogs_ and must not outlive it.
        program_.reset();
        dialogs_.reset();
    }

    void connectingFillsTheTabFromTheDrive() {
        // On failure, the message is the text of the first box, so an unexpected dialog during
        // connecting is named.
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
        // The telegram combo box is zero-based while the drive value starts at 1, so value 2 shows
        // as index 1.
        QCOMPARE(tab_->Telegramm_CB->currentIndex(), DriveValue(922) - 1);
        // Only drive value 12 selects the second axis type; any other value shows index 0.
        QCOMPARE(tab_->Achsart_CB->currentIndex(), DriveValue(1) == 12 ? 1 : 0);
        const std::int32_t firmware = DriveValue(964, 3);
        // Firmware word 0x1203, for example, gives (0x1203 >> 12) & 0xF = 1, (0x1203 >> 8) & 0xF =
        // 2 and 0x1203 & 0xFF = 3, so the label reads "VOTR Firmware 1.2.3".
        QCOMPARE(tab_->Firm_Lab->text(), QStringLiteral("VOTR Firmware %1.%2.%3")
                                             .arg((firmware >> 12) & 0xF)
                                             .arg((firmware >> 8) & 0xF)
                                             .arg(firmware & 0xFF));
        // The upload also feeds the shared document, so the same drive values have to appear
        // there, and the document's position unit matches the combo box text.
        const TMyDocument& document = program_->document();
        QCOMPARE(document.ReferenceSpeed(), DriveValue(8));
        QCOMPARE(document.PosP(), DriveValue(18, 1));
        QCOMPARE(document.SpeedI(), DriveValue(17, 2));
        QCOMPARE(document.PositionUnit(), tab_->Einheit_CB->currentText());
        QCOMPARE(main_->StatusBar1->currentMessage().isEmpty(), false);
    }

    // A rotary axis with the unit "°" (code 0x50) written field by field and read back.
    void singleFieldWritesReachTheDriveAndComeBackWithTheUpload() {
        // Choosing the second axis type writes 12 to parameter 1 and disables the
        // travel-per-revolution field.
        Choose(tab_->Achsart_CB, 1);
        QCOMPARE(DriveValue(1), 12);
        QVERIFY(!tab_->Weg_p_Um_ED->isEnabled());
        Choose(tab_->Einheit_CB, 4);
        // Index 4 of the unit list writes 0x50 to parameter 4, and the document takes over "°" as
        // its position unit.
        QCOMPARE(DriveValue(4), 0x50);
        QCOMPARE(program_->document().PositionUnit(), QString::fromUtf8("°"));
        tab_->Edit8->setText(QStringLiteral("12345"));
        // Leaving the field is what triggers the write. The status line then names the parameter
        // number.
        Leave(tab_->Edit8);
        QCOMPARE(DriveValue(10), 12345);
        QCOMPARE(main_->StatusBar1->currentMessage(),
                 QStringLiteral("Parameter# 10 ") + LookupText(1, "written_Ok"));
        // A write the drive answers with an error is not reported as written.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        tab_->Edit8->setText(QStringLiteral("23456"));
        // The injected error makes this write fail, so the status shows No_write with the
        // parameter number instead of written_Ok.
        Leave(tab_->Edit8);
        QCOMPARE(main_->StatusBar1->currentMessage(),
                 LookupText(1, "No_write") + QStringLiteral(" (Parameter#:10)"));
        // The value is set back to 12345, so the later Read has a known value to restore.
        tab_->Edit8->setText(QStringLiteral("12345"));
        Leave(tab_->Edit8);
        tab_->Edit14->setText(QStringLiteral("100"));
        Leave(tab_->Edit14);
        // An entry of 100 in this field is stored on the drive as 16384.
        QCOMPARE(DriveValue(41), 16384);

        // The field and the unit are spoiled on purpose. Only a real read from the drive can bring
        // back 12345 and "°".
        tab_->Edit8->setText(QStringLiteral("1"));
        tab_->Einheit_CB->setCurrentIndex(0);
        tab_->Read_Btn->click();
        QCOMPARE(tab_->Edit8->text(), QStringLiteral("12345"));
        QCOMPARE(tab_->Einheit_CB->currentText(), QString::fromUtf8("°"));
        // The unit list is refilled for the axis type and still holds six entries, not the old
        // ones plus new ones.
        QCOMPARE(tab_->Einheit_CB->count(), 6);
        QCOMPARE(main_->PageControl1->currentWidget(), tab_);
        QVERIFY(!tab_->Lageist_ED->isEnabled());
        // The main window keeps its connect button disabled, because the connection is still open
        // after the read.
        QVERIFY(!main_->strip->Init_Btn->isEnabled());
        QCOMPARE(main_->StatusBar1->currentMessage(), LookupText(1, "successfully_retreived"));
    }

    // A new axis type empties the unit: a refresh adds nothing to the refilled list, and the
    // download refuses to run without the user's choice.
    void aNewAxisTypeWaitsForTheUsersUnit() {
        // Runs for both axis types, ending on the first. A change of axis type must clear the unit
        // choice every time.
        for (int axis : {1, 0}) {
            Choose(tab_->Achsart_CB, axis);
            // A document refresh must not add entries to the refilled list or select a unit by
            // itself.
            program_->document().Notify();
            QCOMPARE(tab_->Einheit_CB->count(), 6);
            QCOMPARE(tab_->Einheit_CB->currentIndex(), -1);
            QCOMPARE(program_->document().PositionUnit(), QString());
            // The current drive unit is remembered, so the test can check that the refused
            // download leaves it alone.
            const std::int32_t unit = DriveValue(4);
            dialogs_->calls.clear();
            tab_->Write_Btn->click();
            QCOMPARE(dialogs_->calls.size(), std::size_t{1});
            QCOMPARE(
                dialogs_->calls[0].text,
                QStringLiteral("Die Anwendereinheit ist ungültig!\nBitte eine andere auswählen."));
            QCOMPARE(dialogs_->calls[0].caption, QStringLiteral("Fehler"));
            // The download was refused before any write, so parameter 4 still holds what it held.
            QCOMPARE(DriveValue(4), unit);
        }
        Choose(tab_->Einheit_CB, 3);
        // Once the user picks index 3 on the first axis type, -3 is written and the document shows
        // "mm".
        QCOMPARE(DriveValue(4), -3);
        QCOMPARE(program_->document().PositionUnit(), QStringLiteral("mm"));
    }

    // Parameter 918 is edited through Edit9. Out-of-range numbers show IDtooBig and put back the
    // previous value 3. Text that is not a number shows IntNeeded and stays in the field. Valid
    // numbers are written at once.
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
                // A refused entry must leave the drive's value exactly as it was before the edit.
                QCOMPARE(DriveValue(918), before);
            } else {
                QVERIFY(dialogs_->calls.empty());
                QCOMPARE(DriveValue(918), QString::fromLatin1(c.text).toInt());
            }
        }
        // Every integer field: a bad text is reported and nothing is written. The actual position
        // is open while "Referenzieren" is selected.
        Choose(main_->TabSheet1->STW_CB, 0);
        // Each field gets the same bad text, and each must produce exactly one IntNeeded box.
        for (QLineEdit* field : {tab_->Weg_p_Um_ED, tab_->Getriebeunters_ED, tab_->Edit7,
                                 tab_->Edit8, tab_->Lageist_ED, tab_->Edit14}) {
            dialogs_->calls.clear();
            field->setText(QStringLiteral("12x"));
            Leave(field);
            QCOMPARE(dialogs_->calls.size(), std::size_t{1});
            QCOMPARE(dialogs_->calls[0].text, LookupText(1, "IntNeeded"));
        }
        // The travel field still holds 22000 on the drive, the same as before its bad entry, so
        // the refused write left the drive alone.
        QCOMPARE(DriveValue(2), 22000);
    }

    void downloadWritesTheFieldsAndTheOpenedFilesValues() {
        QTemporaryDir folder;
        // A file with a single parameter 918 is offered as the opened file. The download writes
        // its value too, which is why parameter 918 ends up as 5.
        const QString file = folder.filePath("old.kvd");
        QFile kvd(file);
        QVERIFY(kvd.open(QIODevice::WriteOnly));
        kvd.write("[AdiValues]\r\n918=5\r\n");
        kvd.close();
        main_->parameterHost().openDialogFileName = file;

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
        // Parameter 41 comes from the document's speed set point, not from a field of the tab.
        QCOMPARE(DriveValue(41), 16300);
        QCOMPARE(DriveValue(700), 3);
        QCOMPARE(DriveValue(918), 5);
        QCOMPARE(main_->StatusBar1->currentMessage(),
                 QStringLiteral("Daten wurden erfolgreich geschrieben..."));
        // The button is enabled again after a finished download.
        QVERIFY(tab_->Write_Btn->isEnabled());

        // A download with a write the drive refuses names it instead.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        tab_->Write_Btn->click();
        QCOMPARE(main_->StatusBar1->currentMessage(),
                 LookupText(1, "No_write") + QStringLiteral(" (Parameter#:1)"));
    }

    // The fields are checked before anything is sent; a bad one stops the download, and the
    // status bar says so rather than keeping the text of the last write.
    void aDownloadStoppedAtABadFieldSaysSoAndSendsNothing() {
        // These are the exact boxes the download shows when the position unit or time unit has no
        // selection.
        const QString badUnit =
            QStringLiteral("Die Anwendereinheit ist ungültig!\nBitte eine andere auswählen.");
        const QString badTime =
            QStringLiteral("Die Anwenderzeiteinheit ist ungültig!\nBitte eine andere auswählen.");
        const struct {
            const char* name;
            std::function<void()> spoil;
            int code;
            QString box;
        } cases[] = {
            {"travel", [this] { tab_->Weg_p_Um_ED->setText(QStringLiteral("12x")); }, 2,
             LookupText(1, "IntNeeded")},
            {"upper limit", [this] { tab_->EndeEnd_ED->setText(QString()); }, 7,
             LookupText(1, "IntNeeded")},
            {"reference speed", [this] { tab_->Edit7->setText(QStringLiteral("-")); }, 8,
             LookupText(1, "IntNeeded")},
            {"relative speed",
             [this] { program_->document().SetSpeedSetPoint(QStringLiteral("250")); }, 41,
             LookupText(1, "SpeedRange")},
            {"position unit", [this] { tab_->Einheit_CB->setCurrentIndex(-1); }, 4, badUnit},
            {"time unit", [this] { tab_->Gesch_CB->setCurrentIndex(-1); }, 5, badTime},
        };
        // The good state is remembered once, so that after each case exactly one input is spoiled
        // and everything else is restored.
        const QString travel = tab_->Weg_p_Um_ED->text();
        const QString upper = tab_->EndeEnd_ED->text();
        const QString reference = tab_->Edit7->text();
        const int unit = tab_->Einheit_CB->currentIndex();
        const int time = tab_->Gesch_CB->currentIndex();
        const QString speed = program_->document().SpeedSetPoint();
        for (const auto& c : cases) {
            // The single-field write first puts "Parameter# 8" plus written_Ok in the status line.
            // The stopped download must then replace that text, proving the status is really
            // updated.
            tab_->Edit7->setText(reference);
            Leave(tab_->Edit7);
            QCOMPARE(main_->StatusBar1->currentMessage(),
                     QStringLiteral("Parameter# 8 ") + LookupText(1, "written_Ok"));
            // A value the download would write, so a write would show on the drive.
            const std::int32_t maximum = DriveValue(10);
            // Parameter 10 is set one above the drive's value. If a write slipped through before
            // the check, the drive would show the difference.
            tab_->Edit8->setText(QString::number(maximum + 1));
            c.spoil();
            dialogs_->calls.clear();
            tab_->Write_Btn->click();
            QVERIFY2(dialogs_->calls.size() == 1, c.name);
            QCOMPARE(dialogs_->calls[0].text, c.box);
            QCOMPARE(main_->StatusBar1->currentMessage(),
                     LookupText(1, "DownloadStopped") + QStringLiteral(" %1").arg(c.code));
            QCOMPARE(DriveValue(10), maximum);
            QVERIFY(tab_->Write_Btn->isEnabled());

            // Everything is restored, including parameter 10's field, so the next case starts from
            // the same good state.
            tab_->Weg_p_Um_ED->setText(travel);
            tab_->EndeEnd_ED->setText(upper);
            tab_->Edit7->setText(reference);
            tab_->Einheit_CB->setCurrentIndex(unit);
            tab_->Gesch_CB->setCurrentIndex(time);
            program_->document().SetSpeedSetPoint(speed);
            tab_->Edit8->setText(QString::number(maximum));
        }
    }

    void saveRunsTheHandshakeAndReportsADriveThatNeverGetsReady() {
        // Without an error the handshake completes without any box, and the status reports the
        // save.
        tab_->ParameterSpeichern->click();
        QVERIFY(dialogs_->calls.empty());
        QCOMPARE(main_->StatusBar1->currentMessage(),
                 QStringLiteral("Daten wurden erfolgreich gespeichert..."));

        // The drive answers every request of the handshake with an error.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        tab_->ParameterSpeichern->click();
        // With the error, exactly one NoSave1 box appears, and the button is enabled again for a
        // retry.
        QCOMPARE(dialogs_->calls.size(), std::size_t{1});
        QCOMPARE(dialogs_->calls[0].text, LookupText(1, "NoSave1"));
        QCOMPARE(dialogs_->calls[0].caption, QStringLiteral("Error"));
        QVERIFY(tab_->ParameterSpeichern->isEnabled());
    }

    // Motor parameter 569 (parameter 300, index 569) is 16384 on the drive: motor speed 62.
    // Expected values worked out apart from the program in 32-bit floats.
    void speedProposalsFollowTheGearRatio() {
        // Preconditions for the worked speeds: motor parameter 16384, gear ratio 63000, travel
        // 22000.
        QCOMPARE(DriveValue(300, 569), 16384);
        QCOMPARE(tab_->Getriebeunters_ED->text(), QStringLiteral("63000"));
        QCOMPARE(tab_->Weg_p_Um_ED->text(), QStringLiteral("22000"));
        const QString maximum = LookupText(1, "Vorsch2_Lab");
        const struct {
            int axis;
            int unit;
            int time;
            const char* reference;
            const char* possible;
        } cases[] = {
            {0, 2, 2, "P41 [100%] 17320um/s", " 21650um/s"},
            {0, 3, 1, "P41 [100%] 1039mm/min", " 1299mm/min"},
            {1, 4, 2, "P41 [100%] 2834°/s", " 3542°/s"},
            {1, 1, 0, "P41 [100%] 178083rad/h", " 222604rad/h"},
        };
        for (const auto& c : cases) {
            Choose(tab_->Achsart_CB, c.axis);
            Choose(tab_->Einheit_CB, c.unit);
            Choose(tab_->Gesch_CB, c.time);
            QCOMPARE(tab_->Vorsch1_Lab->text(), QString::fromUtf8(c.reference));
            QCOMPARE(tab_->Vorsch2_Lab->text(), maximum + QString::fromUtf8(c.possible));
        }
        Choose(tab_->Achsart_CB, 0);
        Choose(tab_->Einheit_CB, 2);
        Choose(tab_->Gesch_CB, 2);
        // Setting the text does not leave the field, so the proposals are recomputed by calling
        // UpdateSpeedProposals directly.
        tab_->Getriebeunters_ED->setText(QStringLiteral("0"));
        tab_->UpdateSpeedProposals();
        const QString unit =
            tab_->Einheit_CB->currentText() + QLatin1Char('/') + tab_->Gesch_CB->currentText();
        // A gear ratio of 0 gives 0 in both labels, followed by the unit built from the two combo
        // boxes.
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
    // main is written by hand instead of using QTEST_MAIN, so the timing variable is already set
    // when the application and the tests are created.
    QApplication application(argc, argv);
    ParameterTabTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ParameterTabTest.moc"
