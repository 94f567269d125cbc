/*
 * Qt Test suite that drives the parameter list window against the embedded virtual drive in fast
 * timing mode. Before each test, init builds a fresh test home and a connected program, switches
 * to the Parameter tab, opens the list through its button and clears the exchange recorder. Tests
 * then click the window's buttons and answer its message boxes and file prompts from scripted
 * queues in p_->dialogs. They check grid cells, the step label, the "Paramlist" registry key,
 * files in a temporary folder, and the requests the recorder saw. After each test, cleanup closes
 * the list and tears down the program before the home.
 */
#include "ConnectionStrip.h"
#include "FileSizeLimit.h"
#include "GuiTestSupport.h"
#include "ParameterTab.h"
#include "Registry.h"
#include "TParameterliste_Frm.h"
#include "Texts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace gui_test;

namespace {

// Reads the value straight from the embedded drive, bypassing the window, so tests can compare the
// window's results with the drive's own state. An empty result becomes -999999 instead of
// throwing.
std::int32_t DriveValue(int number, int index = 0) {
    return vdrive::EmbeddedLine::drive()
        ->parameter(static_cast<std::uint16_t>(number), static_cast<std::uint16_t>(index))
        .value_or(-999999);
}

// A failing QVERIFY here returns only from this helper; the failure is recorded, but the calling
// test goes on.
void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A file that cannot be opened gives an empty array, so it compares unequal to any non-empty
// expected content.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The parameter list against the embedded virtual drive, opened from the Parameter tab of a
// connected main window.
class ParameterListWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once per data row, so the password setting is stored only for the "with password" row,
    // and before the program is created.
    void init() {
        home_ = FreshCase(vline::TimingMode::Fast);
        if (QTest::currentDataTag() == QByteArray("with password")) {
            StoreSettings({{"Password", 1}});
        }
        p_ = std::make_unique<ConnectedProgram>();
        main_ = p_->main;
        // The Parameter tab keeps the cyclic thread idle, so only the list's accesses run.
        main_->PageControl1->setCurrentWidget(main_->TabSheet2);
        LetMonitoringPassEnd();
        list_ = qobject_cast<TParameterliste_Frm*>(p_->program->window("Parameterliste_Frm"));
        QVERIFY(list_);
        main_->TabSheet2->ShowParameterlist_Btn->click();
        QVERIFY(list_->isVisible());
        // More than 50 rows shows that the list was filled with parameters when it was shown.
        QVERIFY(list_->Grid->rowCount() > 50);
        // Drops the traffic of setup and showing, so request checks in the tests see only what the
        // test itself caused.
        p_->recorder->clear();
    }

    // list_ comes from p_'s program, so it is closed while p_ still exists. home_ goes last, after
    // everything built on it.
    void cleanup() {
        list_->close();
        p_.reset();
        home_.reset();
    }

    void readFillsEveryRowWithAValueFromTheDrive() {
        list_->Read_Btn->click();
        QCOMPARE(list_->Step_Lab->text(), Texts::text("Finish"));
        QVERIFY(list_->Save_Btn->isEnabled());
        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Paramlist"), false));
        // Each pair maps a list number to a drive parameter and array index. Element rows are
        // parameter * 100 + index, e.g. 1702 is parameter 17 index 2 and 96403 is parameter 964
        // index 3. Plain parameters such as 922 use index 0.
        const std::pair<int, std::pair<int, int>> rows[] = {
            {1, {1, 0}},     {2, {2, 0}},     {7, {7, 0}},     {922, {922, 0}},
            {1701, {17, 1}}, {1702, {17, 2}}, {3204, {32, 4}}, {96403, {964, 3}},
        };
        for (const auto& [number, address] : rows) {
            const int row = list_->rowOf(number);
            QVERIFY2(row >= 0, qPrintable(QString::number(number)));
            const std::int32_t value = DriveValue(address.first, address.second);
            QCOMPARE(list_->Grid->item(row, TParameterliste_Frm::kValue)->text(),
                     QString::number(value));
            QCOMPARE(registry.readInteger(QString::number(number)), value);
        }
        // An array header carries no value: it is neither read nor kept.
        QCOMPARE(list_->Grid->item(list_->rowOf(17), TParameterliste_Frm::kValue)->text(),
                 QString());
        QVERIFY(!registry.valueExists(QStringLiteral("17")));
        // Element 1702 went out as parameter 17 with a read-array request, never as 1702.
        QVERIFY(!p_->recorder->requestsFor(17).empty());
        for (const auto& request : p_->recorder->requestsFor(17)) {
            // The top four bits of the request identifier give the request kind; every request for
            // 17 must be kind 6.
            QCOMPARE(request.pke >> 12, 6);
        }
        // 1702 is below 2048, so the 11-bit mask leaves it unchanged: no request may carry 1702 as
        // its parameter number.
        QVERIFY(p_->recorder->requestsFor(1702 & 0x07FF).empty());
        // A read must never write anything to the drive.
        QVERIFY(p_->recorder->writtenParameters().empty());
    }

    // A refused read leaves its row without a value instead of showing another parameter's.
    void refusedRowStaysEmptyAndIsNamed() {
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        // The time-out box of the refused read is answered with OK: the read goes on.
        p_->dialogs.answers.push_back(DialogAnswer::Ok);
        list_->Read_Btn->click();
        // Exactly one box is shown, the time-out box, and answering OK keeps the window open.
        QCOMPARE(p_->dialogs.calls.size(), std::size_t{1});
        QVERIFY(list_->isVisible());
        QCOMPARE(list_->Grid->item(list_->rowOf(1), TParameterliste_Frm::kValue)->text(),
                 QString());
        QCOMPARE(list_->Grid->item(list_->rowOf(2), TParameterliste_Frm::kValue)->text(),
                 QString::number(DriveValue(2)));
        // The label names the count of unanswered rows after the finish text: one refused read
        // gives " 1".
        QCOMPARE(list_->Step_Lab->text(), Texts::text("Finish") + QStringLiteral("; ") +
                                              Texts::text("ListNotAnswered") +
                                              QStringLiteral(" 1"));
        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Paramlist"), false));
        // The refused row leaves no registry value, while its neighbour 2 is still stored.
        QVERIFY(!registry.valueExists(QStringLiteral("1")));
        QVERIFY(registry.valueExists(QStringLiteral("2")));
    }

    // A cancelled read leaves the grid and the stored values of the last whole read: nothing of a
    // half read could be saved or written as one list.
    void cancelledReadKeepsTheLastWholeRead() {
        list_->Read_Btn->click();
        const int first = list_->rowOf(1);
        // A marker put in the grid after a whole read; a cancelled read must not overwrite it.
        list_->Grid->item(first, TParameterliste_Frm::kValue)->setText(QStringLiteral("12345"));
        // Cancel is clicked once the progress bar reaches 3, mid-read. The connection is removed
        // after the read so it cannot fire on later reads.
        const QMetaObject::Connection cancel = connect(list_->Progress, &QProgressBar::valueChanged,
                                                       list_->Cancel_Btn, [this](int position) {
                                                           if (position == 3) {
                                                               list_->Cancel_Btn->click();
                                                           }
                                                       });
        list_->Read_Btn->click();
        disconnect(cancel);
        QCOMPARE(list_->Step_Lab->text(), Texts::text("ListCancelled"));
        // The grid keeps the marker, and 922, never reached by the cancelled read, still shows the
        // first read's value.
        QCOMPARE(list_->Grid->item(first, TParameterliste_Frm::kValue)->text(),
                 QStringLiteral("12345"));
        QCOMPARE(list_->Grid->item(list_->rowOf(922), TParameterliste_Frm::kValue)->text(),
                 QString::number(DriveValue(922)));
        Registry registry;
        QVERIFY(registry.openKey(QStringLiteral("Paramlist"), false));
        QCOMPARE(registry.readInteger(QStringLiteral("922")), DriveValue(922));
        // The registry holds the drive value for 1, not the marker: grid edits are not stored.
        QCOMPARE(registry.readInteger(QStringLiteral("1")), DriveValue(1));
    }

    // Closing the list while it reads stops the read and closes the list once the read ended.
    void closingDuringAReadClosesTheListAfterIt() {
        // Same trigger as the cancel test, but it closes the window instead.
        const QMetaObject::Connection close =
            connect(list_->Progress, &QProgressBar::valueChanged, list_, [this](int position) {
                if (position == 3) {
                    list_->close();
                }
            });
        list_->Read_Btn->click();
        disconnect(close);
        QVERIFY(!list_->isVisible());
        QCOMPARE(list_->Step_Lab->text(), Texts::text("ListCancelled"));
        // 922 was never requested, so the read stopped before reaching it.
        QVERIFY(p_->recorder->requestsFor(922).empty());
    }

    void cancellingTheTimeOutBoxClosesTheList() {
        QCOMPARE(vdrive::EmbeddedLine::line().injectParameterError(3, 17), vline::LineResult::Ok);
        p_->dialogs.answers.push_back(DialogAnswer::Cancel);
        list_->Read_Btn->click();
        QVERIFY(!list_->isVisible());
        // Cancel on the time-out box ends the read at once: parameter 2 is never requested.
        QCOMPARE(p_->recorder->requestsFor(2).size(), std::size_t{0});
    }

    // Runs the write test without and with the password; init reads the row's tag to store the
    // setting.
    void writeKeepsToTheMarkersAndSkipsRowsWithoutValue_data() {
        QTest::addColumn<bool>("password");
        QTest::newRow("without password") << false;
        QTest::newRow("with password") << true;
    }

    void writeKeepsToTheMarkersAndSkipsRowsWithoutValue() {
        QFETCH(bool, password);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("liste.kvd"));
        // The file's values differ from the drive's: 6 lowered by 1000, element 17[2] raised by 1,
        // 201 lowered by 1. 7's current value is kept to show it stays unchanged.
        const std::int32_t lower = DriveValue(6) - 1000;
        const std::int32_t gain = DriveValue(17, 2) + 1;
        const std::int32_t upper = DriveValue(7);
        const std::int32_t motor = DriveValue(201);
        // Key 7 is missing; 40 is read-only, 201 write-protected.
        WriteText(path, QStringLiteral("[Parameter]\r\n6=%1\r\n40=5\r\n201=%2\r\n1702=%3\r\n")
                            .arg(lower)
                            .arg(motor - 1)
                            .arg(gain)
                            .toUtf8());
        // Queued path answers the open dialog.
        p_->dialogs.fileAnswers.push_back(path);
        list_->Open_Btn->click();
        // A key missing from the file shows a single space, not the drive's value.
        QCOMPARE(list_->Grid->item(list_->rowOf(7), TParameterliste_Frm::kValue)->text(),
                 QStringLiteral(" "));
        // A read-only parameter still shows its file value even though it must not be written.
        QCOMPARE(list_->Grid->item(list_->rowOf(40), TParameterliste_Frm::kValue)->text(),
                 QStringLiteral("5"));
        QVERIFY(list_->Write_Btn->isEnabled());
        list_->Write_Btn->click();

        // Without the password only 6 and 17 (element 1702 goes out as 17) are written. With it,
        // the access code goes to 920 and 201 becomes writable. 40 and 7 are never written.
        const std::set<int> expected =
            password ? std::set<int>{920, 6, 201, 17} : std::set<int>{6, 17};
        QCOMPARE(p_->recorder->writtenParameters(), expected);
        QCOMPARE(DriveValue(6), lower);
        QCOMPARE(DriveValue(17, 2), gain);
        QCOMPARE(DriveValue(7), upper);
        QCOMPARE(DriveValue(201), password ? motor - 1 : motor);
        // The written count excludes 920: three rows (6, 201, 1702) with the password, two
        // without.
        QCOMPARE(list_->Step_Lab->text(), Texts::text("Finish") + QStringLiteral(": ") +
                                              QString::number(password ? 3 : 2) + QLatin1Char(' ') +
                                              Texts::text("ListWritten"));
    }

    // The access code that goes to 920 before the protected rows is the stored one, the same
    // the motor tab and the command line send.
    void writeSendsTheStoredAccessCode() {
        // A distinctive stored code, so the value seen at 920 can only come from the settings.
        constexpr std::int32_t kStoredCode = 0x13572468;
        StoreSettings({{"Password", 1}, {"AccessCode", kStoredCode}});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("liste.kvd"));
        WriteText(path, QStringLiteral("[Parameter]\r\n6=%1\r\n").arg(DriveValue(6)).toUtf8());
        p_->dialogs.fileAnswers.push_back(path);
        list_->Open_Btn->click();
        list_->Write_Btn->click();
        const auto access = p_->recorder->writeRequestsFor(920);
        QCOMPARE(access.size(), std::size_t{1});
        QCOMPARE(access[0].value, kStoredCode);
        // 6 is written exactly once, after the access code.
        QVERIFY(p_->recorder->writeRequestsFor(6).size() == 1);
    }

    // Cancel is taken between two parameters; the account names what was not sent.
    void cancelledWriteSaysWhatWasNotSent() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("liste.kvd"));
        const std::int32_t lower = DriveValue(6);
        const std::int32_t gain = DriveValue(17, 2);
        WriteText(path, QStringLiteral("[Parameter]\r\n6=%1\r\n1702=%2\r\n")
                            .arg(lower - 1000)
                            .arg(gain + 1)
                            .toUtf8());
        p_->dialogs.fileAnswers.push_back(path);
        list_->Open_Btn->click();
        // The window shows the second parameter's step while its task waits for the answer.
        const QMetaObject::Connection cancel = connect(list_->Progress, &QProgressBar::valueChanged,
                                                       list_->Cancel_Btn, [this](int position) {
                                                           // Position 1 is reached after the first parameter,
                                                           // so Cancel lands before 1702 goes out.
                                                           if (position == 1) {
                                                               list_->Cancel_Btn->click();
                                                           }
                                                       });
        list_->Write_Btn->click();
        disconnect(cancel);
        // Only 6 reached the drive; element 17[2] keeps its old value.
        QCOMPARE(p_->recorder->writtenParameters(), std::set<int>{6});
        QCOMPARE(DriveValue(6), lower - 1000);
        QCOMPARE(DriveValue(17, 2), gain);
        // The account reads "<ListCancelled>: 1 <ListWritten>; <ListNotSent> 1702", and the final
        // message box shows the same text.
        const QString account = Texts::text("ListCancelled") + QStringLiteral(": 1 ") +
                                Texts::text("ListWritten") + QStringLiteral("; ") +
                                Texts::text("ListNotSent") + QStringLiteral(" 1702");
        QCOMPARE(list_->Step_Lab->text(), account);
        QCOMPARE(p_->dialogs.calls.back().text, account);
        // After the cancel, writing can start again and Cancel is disabled.
        QVERIFY(list_->Write_Btn->isEnabled());
        QVERIFY(!list_->Cancel_Btn->isEnabled());
    }

    void saveWritesAKvdFileOfTheRowsWithValues() {
        list_->Read_Btn->click();
        // Row 2 gets a single space and row 3 an empty string; both must count as having no value.
        list_->Grid->item(list_->rowOf(2), TParameterliste_Frm::kValue)->setText(" ");
        list_->Grid->item(list_->rowOf(3), TParameterliste_Frm::kValue)->setText("");
        QTemporaryDir folder;
        // The user answers with a .txt name; the save must still produce liste.kvd instead.
        p_->dialogs.fileAnswers.push_back(folder.filePath(QStringLiteral("liste.txt")));
        list_->Save_Btn->click();
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("liste.txt"))));
        const QByteArray text = ReadText(folder.filePath(QStringLiteral("liste.kvd")));
        // The file starts with the section header and row 1, with CRLF line ends.
        QVERIFY(text.startsWith("[Parameter]\r\n1=" + QByteArray::number(DriveValue(1)) + "\r\n"));
        QVERIFY(text.contains("\r\n1702=" + QByteArray::number(DriveValue(17, 2)) + "\r\n"));
        // Blanked rows and the array header 17 must not appear as keys.
        for (const char* absent : {"\r\n2=", "\r\n3=", "\r\n17="}) {
            QVERIFY2(!text.contains(absent), absent);
        }
    }

    // A save that runs out of room keeps the old file byte for byte and says why.
    void aFailedSaveKeepsTheOldFileAndSaysWhy() {
        list_->Read_Btn->click();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("liste.kvd"));
        const QByteArray old = "[Parameter]\r\n1=5\r\n";
        WriteText(path, old);
        // Clears earlier dialog calls, so the indices below count from this save.
        p_->dialogs.calls.clear();
        p_->dialogs.fileAnswers.push_back(path);
        {
            // The limit is held only inside this block and is released before the checks.
            const FileSizeLimit limit(64);
            list_->Save_Btn->click();
        }
        QCOMPARE(ReadText(path), old);
        // Hidden entries are listed too, so a leftover temporary file would also fail the check.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("liste.kvd")});
        // Two dialog calls during the save; the second must be the stop box with the system's
        // error text.
        QCOMPARE(p_->dialogs.calls.size(), std::size_t{2});
        QCOMPARE(p_->dialogs.calls[1].text,
                 QStringLiteral("Cannot write %1: File too large").arg(path));
        QCOMPARE(p_->dialogs.calls[1].icon, MessageIcon::Stop);
    }

    // Tries a .txt file with valid content and a .kvd file with another section; neither may
    // change the grid.
    void filesOfAnotherKindChangeNothing() {
        list_->Read_Btn->click();
        const QString before =
            list_->Grid->item(list_->rowOf(1), TParameterliste_Frm::kValue)->text();
        QTemporaryDir folder;
        const QString text = folder.filePath(QStringLiteral("liste.txt"));
        const QString old = folder.filePath(QStringLiteral("alt.kvd"));
        WriteText(text, "[Parameter]\r\n1=99\r\n");
        WriteText(old, "[Value]\r\nAchsart_CB=1\r\n");
        for (const QString& path : {text, old}) {
            p_->dialogs.calls.clear();
            p_->dialogs.fileAnswers.push_back(path);
            list_->Open_Btn->click();
            // Each open attempt gives two dialog calls, the last being the error box.
            QCOMPARE(p_->dialogs.calls.size(), std::size_t{2});
            const auto& box = p_->dialogs.calls.back();
            QCOMPARE(box.caption, QStringLiteral("Error"));
            QCOMPARE(box.icon, MessageIcon::Stop);
            if (path == text) {
                // Only the wrong-extension case has its message text checked.
                QCOMPARE(box.text, Texts::text("OnlyOpenkvd"));
            }
            QCOMPARE(list_->Grid->item(list_->rowOf(1), TParameterliste_Frm::kValue)->text(),
                     before);
            // A rejected file leaves writing disabled.
            QVERIFY(!list_->Write_Btn->isEnabled());
        }
    }

    void closingAfterOpenAndWriteLocksTheMainWindowUntilRead() {
        ParameterTab& tab = *main_->TabSheet2;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("liste.kvd"));
        WriteText(path, "[Parameter]\r\n7=" + QByteArray::number(DriveValue(7)) + "\r\n");

        // Opened but not written: nothing to lock.
        p_->dialogs.fileAnswers.push_back(path);
        list_->Open_Btn->click();
        list_->close();
        QVERIFY(!tab.Read_Btn->font().bold());
        QVERIFY(main_->TabSheet1->isEnabled());

        main_->PageControl1->setCurrentIndex(2);
        tab.ShowParameterlist_Btn->click();
        p_->dialogs.fileAnswers.push_back(path);
        list_->Open_Btn->click();
        list_->Write_Btn->click();
        list_->close();
        // After opening and writing, closing the list locks the main window to the Parameter tab.
        // Only Read and the list button stay usable, and its Read button turns bold.
        QVERIFY(tab.Read_Btn->font().bold());
        QCOMPARE(main_->PageControl1->currentWidget(), &tab);
        QVERIFY(tab.Read_Btn->isEnabled());
        QVERIFY(tab.ShowParameterlist_Btn->isEnabled());
        QVERIFY(!tab.Write_Btn->isEnabled());
        QVERIFY(!tab.Achsart_CB->isEnabled());
        QVERIFY(!main_->TabSheet1->isEnabled());
        QVERIFY(!main_->strip->DeInit_Btn->isEnabled());

        // Reading the drive again releases the lock and clears the bold mark.
        tab.Read_Btn->click();
        QVERIFY(!tab.Read_Btn->font().bold());
        QVERIFY(tab.Write_Btn->isEnabled());
        QVERIFY(main_->TabSheet1->isEnabled());
    }

    // The placement goes to the window's registry key at close and comes back at the next show.
    void placementIsKeptFromCloseToTheNextShow() {
        const QRect placement(40, 50, 700, 620);
        list_->setGeometry(placement);
        list_->close();
        {
            Registry registry;
            QVERIFY(registry.openKey(QStringLiteral("Parameterliste_Frm"), false));
            // Top and Width are read back from the window's own registry key.
            QCOMPARE(registry.readInteger(QStringLiteral("Top")), placement.top());
            QCOMPARE(registry.readInteger(QStringLiteral("Width")), placement.width());
        }
        // The window is moved before showing, so the check proves that the show restores the saved
        // placement.
        list_->setGeometry(placement.translated(100, 100));
        main_->TabSheet2->ShowParameterlist_Btn->click();
        QVERIFY(list_->isVisible());
        QCOMPARE(list_->geometry(), placement);
    }

    void filterNarrowsTheRowsByNumberOrName() {
        // Collects the first-column numbers of the visible rows, in grid order.
        const auto shown = [this] {
            std::vector<int> numbers;
            for (int row = 0; row < list_->Grid->rowCount(); ++row) {
                if (!list_->Grid->isRowHidden(row)) {
                    numbers.push_back(list_->Grid->item(row, 0)->text().toInt());
                }
            }
            return numbers;
        };
        // Typed key by key, so the filter is applied on every keystroke; only 3204 remains.
        QTest::keyClicks(list_->Filter_ED, QStringLiteral("3204"));
        QCOMPARE(shown(), (std::vector<int>{3204}));
        // A matching array parameter shows with its elements.
        list_->Filter_ED->setText(QStringLiteral("lageregler"));
        QCOMPARE(shown(), (std::vector<int>{18, 1801, 1802, 1803, 1804, 1805, 1806}));
        list_->Filter_ED->clear();
        // An empty filter shows every row again.
        QCOMPARE(static_cast<int>(shown().size()), list_->Grid->rowCount());
    }

    // Read, save, change on the drive, open, compare, write back only what differs.
    void roundTripRestoresTheDrive() {
        list_->Read_Btn->click();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("satz.kvd"));
        p_->dialogs.fileAnswers.push_back(path);
        list_->Save_Btn->click();
        QVERIFY(QFile::exists(path));

        const std::int32_t upper = DriveValue(7);
        const std::int32_t gain = DriveValue(17, 1);
        // Changes 7 and element 1701 directly through the session's link, so the drive differs
        // from the saved file.
        DriveLink& link = main_->session().link;
        QCOMPARE(link.write(7, upper - 500), 0);
        QCOMPARE(link.write(1701, gain + 3), 0);
        QCOMPARE(DriveValue(7), upper - 500);
        QCOMPARE(DriveValue(17, 1), gain + 3);

        p_->dialogs.fileAnswers.push_back(path);
        list_->Open_Btn->click();
        list_->Compare_Btn->click();
        // Compare finds exactly the two changed rows, in grid order.
        QCOMPARE(list_->differingNumbers(), (std::vector<int>{7, 1701}));
        const int row = list_->rowOf(7);
        // After the compare, the drive value column is shown beside the file value, and the
        // only-differing box is checked.
        QVERIFY(!list_->Grid->isColumnHidden(TParameterliste_Frm::kDriveValue));
        QCOMPARE(list_->Grid->item(row, TParameterliste_Frm::kValue)->text(),
                 QString::number(upper));
        QCOMPARE(list_->Grid->item(row, TParameterliste_Frm::kDriveValue)->text(),
                 QString::number(upper - 500));
        QVERIFY(list_->OnlyDiffering_CB->isChecked());

        // Clears the recorder so only the write's traffic is counted.
        p_->recorder->clear();
        list_->Write_Btn->click();
        // Only the differing rows are sent: 7 and 17 (element 1701 goes out as parameter 17).
        QCOMPARE(p_->recorder->writtenParameters(), (std::set<int>{7, 17}));
        QCOMPARE(DriveValue(7), upper);
        QCOMPARE(DriveValue(17, 1), gain);
    }

private:
    // The home must outlive the program; cleanup resets them in that order.
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<ConnectedProgram> p_;
    // main_ and list_ only point into the objects p_ owns.
    TMain_Frm* main_ = nullptr;
    TParameterliste_Frm* list_ = nullptr;
};

// QTEST_MAIN supplies main(). The moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(ParameterListWindowTest)
#include "ParameterListWindowTest.moc"
