#include "ExecutableFolder.h"
#include "ScriptedDialogService.h"
#include "THelp_Frm.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void pageOfTheUiLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("heading");
        QTest::newRow("English") << 0 << "TrelvikHelp_en.html"
                                 << "Connecting to the drive";
        QTest::newRow("German") << 1 << "TrelvikHelp_de.html"
                                << "Verbindung zum Antrieb";
        QTest::newRow("other value reads German") << 2 << "TrelvikHelp_de.html"
                                                  << "Verbindung zum Antrieb";
    }

    // The shipped pages open in the viewer, with the sections an engineer looks for.
    void pageOfTheUiLanguage() {
        QFETCH(int, language);
        QFETCH(QString, page);
        QFETCH(QString, heading);
        ScriptedDialogService dialogs;
        THelp_Frm window(dialogs, THelp_Frm::DefaultHelpFolder());
        const auto ui = static_cast<std::uint8_t>(language);
        QCOMPARE(window.HelpFile(ui), ExecutableFolder() + QStringLiteral("/help/") + page);
        QVERIFY(window.ShowHelp(ui));
        QVERIFY(window.isVisible());
        QVERIFY(dialogs.calls.empty());
        QCOMPARE(window.Help_Brw->source().fileName(), page);
        const QString text = window.Help_Brw->toPlainText();
        QVERIFY2(text.contains(heading), qPrintable(page));
        for (const char* topic : {"PPO1", "PPO2", ".kvd", ".ref", ".mot", "AutoInit"}) {
            QVERIFY2(text.contains(QLatin1String(topic)), topic);
        }
    }

    void missingPageIsReportedInTheUiLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("words");
        QTest::newRow("English") << 0 << "Error"
                                 << "is missing";
        QTest::newRow("German") << 1 << "Fehler"
                                << "fehlt";
    }

    void missingPageIsReportedInTheUiLanguage() {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, words);
        QTemporaryDir emptyFolder;
        ScriptedDialogService dialogs;
        THelp_Frm window(dialogs, emptyFolder.path());
        const auto ui = static_cast<std::uint8_t>(language);
        QVERIFY(!window.ShowHelp(ui));
        QVERIFY(!window.isVisible());
        QCOMPARE(dialogs.calls.size(), std::size_t{1});
        QCOMPARE(dialogs.calls[0].caption, caption);
        QCOMPARE(dialogs.calls[0].icon, MessageIcon::Stop);
        QVERIFY(dialogs.calls[0].text.contains(window.HelpFile(ui)));
        QVERIFY(dialogs.calls[0].text.contains(words));
    }
};

QTEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
