/*
 * Tests the motor-parameter tab and the service password against the embedded virtual drive. Each
 * test builds its own ConnectedProgram. Buttons are clicked and scripted answers are queued in
 * p.dialogs. The results are checked in three places: the drive's own parameter store (through
 * DriveValue), the request log in p.recorder, and the dialog calls the program made. Test
 * functions that need the unlocked tab go through UnlockedMotorTab, which enters the password and
 * waits for the monitoring pass. This is why later checks of the dialog record and the exchange
 * counts start from a quiet, empty state.
 */
#include "MotorParameterTab.h"
#include "DriveCodes.h"
#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "LookupText.h"
#include "ParameterTab.h"
#include "Registry.h"
#include "StoredSettings.h"
#include "Texts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace gui_test;

namespace {

// Index of the pole-pair count within parameter 300. It is shifted left by four to form the IND
// word of a request: 542 << 4 = 8672 = 0x21E0.
constexpr int kPolePairs = 542;
// Index of MTTol within parameter 300. The last write of the set carries 646 << 4 = 0x2860 as its
// IND.
constexpr int kMTTol = 646;
// Identifier 3 (write double word) with parameter 300.
constexpr std::uint16_t kWrite300 = 0x3000 | 300;
// Control-word bit 3.
constexpr std::uint16_t kEnableOperationBit = 0x0008;

// Reads the virtual drive's store directly, bypassing the program's link. A missing value comes
// back as -999999, so any comparison with a real value fails visibly instead of matching by
// chance.
std::int32_t DriveValue(std::uint16_t number, std::uint16_t index = 0) {
    return vdrive::EmbeddedLine::drive()->parameter(number, index).value_or(-999999);
}

// True only when the "Divers" key opens and holds a "Password" value. Used to prove that a wrong
// entry stores nothing.
bool PasswordStored() {
    Registry registry;
    return registry.openKey(QStringLiteral("Divers"), false) &&
           registry.valueExists(QStringLiteral("Password"));
}

// Yields an empty string when the settings file cannot be opened. The contains() checks against it
// then pass trivially when no file was written.
QString SettingsFileText() {
    QFile file(Registry().storageLocation());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Keeps the recorded requests' values in the order they were sent, so a command sequence can be
// compared as one vector.
std::vector<std::int32_t> Values(const std::vector<ExchangeRecorder::Exchange>& requests) {
    std::vector<std::int32_t> values;
    for (const auto& request : requests) {
        values.push_back(request.value);
    }
    return values;
}

// Enters the service password on the Parameter tab and shows the motor tab, its monitoring pass
// over, with no box left in the record.
MotorParameterTab& UnlockedMotorTab(ConnectedProgram& p) {
    // The password answer is queued before the click, because the click opens the password box and
    // consumes the next queued text.
    MotorParameterTab& tab = *p.main->TabSheet5;
    p.dialogs.textAnswers = {QStringLiteral("ZELK")};
    p.main->TabSheet2->Pass_Btn->click();
    // Clears the password box from the record, so tests that follow see only their own dialogs.
    p.dialogs.calls.clear();
    p.main->PageControl1->setCurrentWidget(&tab);
    // Switching pages starts a monitoring pass. Waiting for it to end keeps its reads out of the
    // exchanges a test counts afterwards.
    LetMonitoringPassEnd();
    return tab;
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // A failed QVERIFY here returns from this helper only, after marking the test failed. The
    // calling test keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// The motor-parameter tab and the service password against the embedded virtual drive.
class MotorParameterTabTest : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets a fresh home. Replacing home_ destroys the previous one, so stored
    // settings and the drive state do not leak between tests.
    void init() { home_ = FreshCase(vline::TimingMode::Fast); }

    // The built-in password, exactly as it is; a wrong one locks again what was unlocked.
    void thePasswordUnlocksTheTabAndAWrongOneLocksIt() {
        ConnectedProgram p;
        MotorParameterTab& tab = *p.main->TabSheet5;
        // Without the password the motor tab is not among the pages at all.
        QCOMPARE(p.main->PageControl1->indexOf(&tab), -1);
        const auto enter = [&p](const QString& entry) {
            p.dialogs.calls.clear();
            p.dialogs.textAnswers.push_back(entry);
            p.main->TabSheet2->Pass_Btn->click();
        };

        // The comparison is case-sensitive, so the lowercase form of the built-in password is
        // refused.
        enter(QStringLiteral("zelk"));
        // Two calls are made: the password box itself, then the error box.
        QCOMPARE(p.dialogs.calls.size(), std::size_t{2});
        QCOMPARE(p.dialogs.calls[0].kind, ScriptedDialogService::Kind::PasswordBox);
        QCOMPARE(p.dialogs.calls[0].caption, QStringLiteral("Passworteingabe"));
        QCOMPARE(p.dialogs.calls[0].prompt, QStringLiteral("Passwort:"));
        QCOMPARE(p.dialogs.calls[1].text, LookupText(1, "falsePass"));
        QCOMPARE(p.dialogs.calls[1].caption, QStringLiteral("Error!"));
        QCOMPARE(p.main->session().accessFlag, 0);
        QCOMPARE(p.main->PageControl1->indexOf(&tab), -1);
        QVERIFY(!PasswordStored());
        // A refused password sends no access code to parameter 920.
        QVERIFY(p.recorder->writeRequestsFor(920).empty());

        enter(QStringLiteral("ZELK"));
        QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(p.main->session().accessFlag, 1);
        QCOMPARE(StoredInteger("Password"), 1);
        // Once unlocked, the tab is inserted as the fifth page, at index 4.
        QCOMPARE(p.main->PageControl1->indexOf(&tab), 4);
        QVERIFY(tab.SetMotVal_Btn->isEnabled());
        QVERIFY(tab.RefSpeicher_Btn->isEnabled());
        QVERIFY(tab.ReferenzierenMot_Pnl->isVisibleTo(&tab));
        // A correct password writes the default access code to 920, and it does so exactly once.
        const auto accessCode = p.recorder->writeRequestsFor(920);
        QCOMPARE(accessCode.size(), std::size_t{1});
        QCOMPARE(accessCode[0].value, drive_codes::kDefaultAccessCode);

        // A wrong entry after a correct one revokes access in the session and disables the writing
        // controls.
        enter(QStringLiteral("zelk"));
        QCOMPARE(p.dialogs.calls.back().text, LookupText(1, "falsePass"));
        QCOMPARE(p.main->session().accessFlag, 0);
        QVERIFY(!tab.SetMotVal_Btn->isEnabled());
        QVERIFY(!tab.RefSpeicher_Btn->isEnabled());
        QVERIFY(!tab.ReferenzierenMot_Pnl->isVisibleTo(&tab));
        // The stored flag stays; the tab stays among the pages.
        QCOMPARE(StoredInteger("Password"), 1);
        QCOMPARE(p.main->PageControl1->indexOf(&tab), 4);

        // Nothing entered: nothing happens.
        enter(QString());
        QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(p.main->session().accessFlag, 0);
    }

    // A password of the user's own replaces the built-in one; the settings never show it.
    void aStoredPasswordReplacesTheBuiltInOneAndIsNotReadable() {
        {
            StoredSettings settings;
            settings.setServicePassword(QStringLiteral("Wartung-7"));
        }
        ConnectedProgram p;
        // The answers are consumed one per click. The built-in password is tried first and must
        // fail, because the stored one replaces it.
        p.dialogs.textAnswers = {QStringLiteral("ZELK"), QStringLiteral("Wartung-7")};
        p.main->TabSheet2->Pass_Btn->click();
        QCOMPARE(p.main->session().accessFlag, 0);
        p.main->TabSheet2->Pass_Btn->click();
        QCOMPARE(p.main->session().accessFlag, 1);
        // Neither password may appear as plain text in the settings file.
        QVERIFY(!SettingsFileText().contains(QStringLiteral("Wartung")));
        QVERIFY(!SettingsFileText().contains(QStringLiteral("ZELK")));
    }

    // "Password" = 0: the tab is there, but nothing on it writes to the drive.
    void aStoredZeroShowsTheTabLocked() {
        // A stored "Password" of 0 still lists the tab at index 4, but every control that writes
        // stays disabled.
        StoreSettings({{"Password", 0}});
        ConnectedProgram p;
        MotorParameterTab& tab = *p.main->TabSheet5;
        QCOMPARE(p.main->PageControl1->indexOf(&tab), 4);
        const auto checkLocked = [&tab] {
            for (QPushButton* button :
                 {tab.SetMotVal_Btn, tab.RefSpeicher_Btn, tab.Button5, tab.BitBtn1, tab.Button4}) {
                QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
            }
            QVERIFY(!tab.ReferenzierenMot_Pnl->isVisibleTo(&tab));
            QVERIFY(tab.GetMotVal_Btn->isEnabled());
        };
        // The connection enabled the window's controls before the tab was entered.
        checkLocked();
        p.main->PageControl1->setCurrentWidget(&tab);
        LetMonitoringPassEnd();
        checkLocked();
        p.recorder->clear();
        // The click on the disabled Set button must send nothing. The recorder was cleared just
        // before, and writtenParameters() is checked below.
        tab.SetMotVal_Btn->click();
        // Reading is allowed. A value the drive refuses shows as missing, not as the value of the
        // answer before.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        p.dialogs.calls.clear();
        p.dialogs.answers.push_back(DialogAnswer::Cancel);
        // The slot is called directly because the Get button is the one control left enabled.
        // Reading is allowed while locked.
        tab.GetMotVal_BtnClick();
        QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
        QCOMPARE(p.dialogs.calls[0].caption, QStringLiteral("Parameter#:300"));
        QVERIFY(p.recorder->writtenParameters().empty());
        // The refusal meets the first read, so only _pole_pairs shows "Error!". _Ka still matches
        // the drive at index 543, which shows that later reads go on after the cancelled box.
        QCOMPARE(tab.edit(QStringLiteral("_pole_pairs"))->text(), QStringLiteral("Error!"));
        QCOMPARE(tab.edit(QStringLiteral("_Ka"))->text(), QString::number(DriveValue(300, 543)));
    }

    // The set, the referencing and the factory setting as they reach the drive.
    void theSetAndTheCommandsReachTheDrive() {
        ConnectedProgram p;
        MotorParameterTab& tab = UnlockedMotorTab(p);

        tab.GetMotVal_Btn->click();
        // After reading, each edit named in the tab's table shows the drive's value at that
        // entry's index of parameter 300.
        for (const MotorParameter& entry : tab.table().entries()) {
            QCOMPARE(tab.edit(entry.stem)->text(), QString::number(DriveValue(300, entry.number)));
        }
        QCOMPARE(tab.MotParam_PBr->value(), 0);

        p.recorder->clear();
        tab.edit(QStringLiteral("_pole_pairs"))->setText(QStringLiteral("6"));
        tab.edit(QStringLiteral("MTTol"))->setText(QStringLiteral("150"));
        tab.SetMotVal_Btn->click();
        QVERIFY(p.dialogs.calls.empty());
        QCOMPARE(DriveValue(300, kPolePairs), 6);
        QCOMPARE(DriveValue(300, kMTTol), 150);
        const auto writes = p.recorder->writeRequestsFor(300);
        // The set writes 33 entries. It starts with the pole pairs (IND 0x21E0, value 6) and ends
        // with MTTol (IND 0x2860, value 150).
        QCOMPARE(writes.size(), std::size_t{33});
        QCOMPARE(writes.front().pke, kWrite300);
        QCOMPARE(writes.front().ind, std::uint16_t(kPolePairs << 4));
        QCOMPARE(writes.front().value, 6);
        QCOMPARE(writes.back().ind, std::uint16_t(kMTTol << 4));
        QCOMPARE(writes.back().value, 150);

        for (const auto& [button, command] :
             {std::pair{tab.StartRefMot_Btn, 16}, std::pair{tab.RefSpeicher_Btn, 10}}) {
            const std::size_t from = p.recorder->exchangeCount();
            button->click();
            const auto reference = p.recorder->writeRequestsFor(300, from);
            QCOMPARE(reference.size(), std::size_t{1});
            QCOMPARE(reference[0].pke, kWrite300);
            QCOMPARE(reference[0].ind, std::uint16_t{0x28D0});
            QCOMPARE(reference[0].value, command);
            // Read back: identifier 1 with the same IND.
            const auto requests = p.recorder->requestsFor(300, from);
            QCOMPARE(requests.back().pke, std::uint16_t(0x1000 | 300));
            QCOMPARE(requests.back().ind, std::uint16_t{0x28D0});
        }

        // The drive takes the factory setting only while its operation is not enabled.
        p.main->session().link.setControlWordBits(kEnableOperationBit, false);
        std::size_t from = p.recorder->exchangeCount();
        tab.Button5->click();
        // Button5 sends the sequence 0, 90, 0 to parameter 971. Afterwards the pole pairs read
        // back as 4.
        QCOMPARE(Values(p.recorder->writeRequestsFor(971, from)),
                 (std::vector<std::int32_t>{0, 90, 0}));
        // The factory setting brings the drive's motor parameters back.
        QCOMPARE(DriveValue(300, kPolePairs), 4);

        from = p.recorder->exchangeCount();
        tab.BitBtn1->click();
        // BitBtn1 sends 0, 4, 0 to parameter 970.
        QCOMPARE(Values(p.recorder->writeRequestsFor(970, from)),
                 (std::vector<std::int32_t>{0, 4, 0}));

        from = p.recorder->exchangeCount();
        tab.Button4->click();
        // Button4 writes the default access code to 920 once more.
        const auto access = p.recorder->writeRequestsFor(920, from);
        QCOMPARE(access.size(), std::size_t{1});
        QCOMPARE(access[0].value, drive_codes::kDefaultAccessCode);
    }

    // A save that runs out of room keeps the old file byte for byte and says why.
    void aFailedMotorFileSaveKeepsTheOldFileAndSaysWhy() {
        // A stored "Password" of 1 grants access at start-up, so no password entry is needed.
        StoreSettings({{"Password", 1}});
        ConnectedProgram p;
        MotorParameterTab& tab = *p.main->TabSheet5;
        tab.GetMotVal_Btn->click();
        const QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("motor.mot"));
        const QByteArray old = "[MotValue]\r\n_pole_pairs=4\r\n";
        WriteFile(path, old);
        p.dialogs.calls.clear();
        p.dialogs.fileAnswers = {path};
        {
            // The limit holds only inside this block. The save within it meets a 64-byte ceiling
            // that the full set exceeds.
            const FileSizeLimit limit(64);
            tab.SaveMot_Btn->click();
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Hidden files are listed too, so a leftover temporary file would make this comparison
        // fail.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("motor.mot")});
        // Two calls are made: the file dialog, then the error box carrying the system's reason.
        QCOMPARE(p.dialogs.calls.size(), std::size_t{2});
        QCOMPARE(p.dialogs.calls[1].text,
                 QStringLiteral("Die Datei konnte nicht geschrieben werden: Cannot write %1: "
                                "File too large")
                     .arg(path));
    }

    // A write the drive refuses does not stop the set, and the account names it.
    void aRefusedWriteOfTheSetIsNamed() {
        ConnectedProgram p;
        MotorParameterTab& tab = UnlockedMotorTab(p);
        tab.GetMotVal_Btn->click();
        tab.edit(QStringLiteral("MTTol"))->setText(QStringLiteral("150"));
        p.dialogs.calls.clear();
        p.recorder->clear();
        // The injected refusal meets the first write of the set, which is _pole_pairs. The
        // remaining 32 writes still go out, and MTTol reaches the drive.
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        tab.SetMotVal_Btn->click();
        QCOMPARE(p.recorder->writeRequestsFor(300).size(), std::size_t{33});
        QCOMPARE(DriveValue(300, kMTTol), 150);
        QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
        // The summary counts the 32 written entries and names the refused one.
        QCOMPARE(p.dialogs.calls[0].text, Texts::text("Finish") + QStringLiteral(": 32 ") +
                                              Texts::text("ListWritten") + QStringLiteral("; ") +
                                              Texts::text("ListFailed") +
                                              QStringLiteral(" _pole_pairs"));
        QCOMPARE(p.dialogs.calls[0].caption, QStringLiteral("Motorparameter"));

        // A set the drive takes whole needs no box.
        p.dialogs.calls.clear();
        // With no refusal pending, the whole set is accepted and no summary box appears.
        tab.SetMotVal_Btn->click();
        QVERIFY(p.dialogs.calls.empty());
    }

    // Reading or writing the set leaves the focus where the user had it, never on "Reset", the
    // motor defaults, where a stray Enter would reset them.
    void theFocusStaysOnTheButtonThatWasPressed() {
        ConnectedProgram p;
        MotorParameterTab& tab = UnlockedMotorTab(p);
        p.main->activateWindow();
        // Focus is only tracked for an active window, so the test waits for activation before
        // checking it.
        QVERIFY(QTest::qWaitForWindowActive(p.main));
        QVERIFY(tab.DefMotor_Btn->isEnabled());
        for (QPushButton* button : {tab.GetMotVal_Btn, tab.SetMotVal_Btn}) {
            button->setFocus();
            QCOMPARE(QApplication::focusWidget(), button);
            // Space activates the focused button. Focus must still be on it after the read or
            // write ends.
            QTest::keyClick(button, Qt::Key_Space);
            QCOMPARE(QApplication::focusWidget(), button);
        }
        QVERIFY(p.dialogs.calls.empty());
    }

    // A ".mot" file with "_pole_pairs" only: the other edits say "Error!", and the set then goes
    // neither to the drive nor into a file. Files of another kind change nothing.
    void motorParameterFiles() {
        StoreSettings({{"Password", 1}});
        ConnectedProgram p;
        MotorParameterTab& tab = *p.main->TabSheet5;
        const QTemporaryDir folder;
        const QString polePairs = folder.filePath(QStringLiteral("pole.mot"));
        WriteFile(polePairs, "[MotValue]\r\n_pole_pairs=4\r\n");
        p.recorder->clear();
        p.dialogs.fileAnswers = {polePairs};
        tab.OpenMot_Btn->click();
        QCOMPARE(p.dialogs.calls.back().filter,
                 QStringLiteral("MotorParameter-Datei (*.mot)|*.mot|Alle Dateien (*.*)|*.*"));
        // Only _pole_pairs is given in the file. Every other edit shows "Error!", and opening the
        // file sends no request for parameter 300.
        for (const MotorParameter& entry : tab.table().entries()) {
            QCOMPARE(tab.edit(entry.stem)->text(), entry.stem == QStringLiteral("_pole_pairs")
                                                       ? QStringLiteral("4")
                                                       : QStringLiteral("Error!"));
        }
        QVERIFY(p.recorder->requestsFor(300).empty());

        p.dialogs.calls.clear();
        tab.SetMotVal_Btn->click();
        QCOMPARE(p.dialogs.calls.size(), std::size_t{1});
        // The set is refused with one box naming an edit that holds no integer, and nothing is
        // written.
        QCOMPARE(p.dialogs.calls[0].text, LookupText(1, "IntNeeded") + QStringLiteral(" (_Ka)"));
        QVERIFY(p.recorder->writeRequestsFor(300).empty());

        const QString saved = folder.filePath(QStringLiteral("saved.txt"));
        p.dialogs.fileAnswers = {saved};
        tab.SaveMot_Btn->click();
        // Saving is refused the same way, so no file is created under the motor extension.
        QCOMPARE(p.dialogs.calls.back().text,
                 LookupText(1, "IntNeeded") + QStringLiteral(" (_Ka)"));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("saved.mot"))));

        // Saved under the kind's extension, and opened again as it was.
        tab.GetMotVal_Btn->click();
        const QString polePairsOnDrive = QString::number(DriveValue(300, kPolePairs));
        p.dialogs.calls.clear();
        p.dialogs.fileAnswers = {saved};
        // With every edit filled from the drive, the save goes through. The chosen ".txt" name is
        // replaced by ".mot", and the save dialog offers its own filter.
        tab.SaveMot_Btn->click();
        QVERIFY(p.dialogs.calls.size() == 1);
        QCOMPARE(p.dialogs.calls[0].filter,
                 QStringLiteral("Trelvik Motor-Parameter (*.mot)|*.mot|alle Dateien (*.*)|*.*"));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("saved.mot"))));
        QVERIFY(!QFile::exists(saved));
        // The edit is changed so that reopening the saved file can be seen to restore the value
        // read from the drive.
        tab.edit(QStringLiteral("_pole_pairs"))->setText(QStringLiteral("17"));
        p.dialogs.fileAnswers = {folder.filePath(QStringLiteral("saved.mot"))};
        tab.OpenMot_Btn->click();
        QCOMPARE(tab.edit(QStringLiteral("_pole_pairs"))->text(), polePairsOnDrive);
        // The two calls are the save dialog and the open dialog; no error box appears.
        QCOMPARE(p.dialogs.calls.size(), std::size_t{2});

        // Not a motor file by name, not one by content, not readable: a box and no change.
        const QString list = folder.filePath(QStringLiteral("list.mot"));
        // This file has the right extension but a section other than MotValue, so it is refused by
        // content.
        WriteFile(list, "[Value]\r\n1=0\r\n");
        const struct {
            QString chosen;
            QString text;
        } refused[] = {
            {folder.filePath(QStringLiteral("pole.kvd")), LookupText(1, "OnlyOpenmot")},
            {list, LookupText(1, "OnlyOpenmot")},
            {folder.filePath(QStringLiteral("missing.mot")),
             QStringLiteral("Die Datei kann nicht gelesen werden: ") +
                 folder.filePath(QStringLiteral("missing.mot"))},
        };
        // Each refused file yields the file dialog plus an "Error" box, and leaves the pole-pair
        // edit as it was.
        for (const auto& c : refused) {
            p.dialogs.calls.clear();
            p.dialogs.fileAnswers = {c.chosen};
            tab.OpenMot_Btn->click();
            QCOMPARE(p.dialogs.calls.size(), std::size_t{2});
            QCOMPARE(p.dialogs.calls[1].text, c.text);
            QCOMPARE(p.dialogs.calls[1].caption, QStringLiteral("Error"));
            QCOMPARE(tab.edit(QStringLiteral("_pole_pairs"))->text(), polePairsOnDrive);
        }
    }

private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(MotorParameterTabTest)
#include "MotorParameterTabTest.moc"
