#include "GuiTestSupport.h"
#include "LookupText.h"
#include "Registry.h"
#include "ScriptedDialogService.h"
#include "TMyDocument.h"
#include "TRegler_Frm.h"
#include "Texts.h"
#include "WindowTexts.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

using namespace gui_test;

namespace {

struct Gain {
    const char* edit;
    std::int32_t (TMyDocument::*get)() const;
};

const Gain kGains[] = {
    {"P_pos_ED", &TMyDocument::PosP},
    {"I_pos_ED", &TMyDocument::PosI},
    {"P_gesch_ED", &TMyDocument::SpeedP},
    {"I_gesch_ED", &TMyDocument::SpeedI},
};

QLineEdit* Edit(TRegler_Frm& window, const char* name) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

} // namespace

class ControllerWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        home_ = std::make_unique<TestHome>();
        Texts::setLanguage(1);
    }

    void showsTheDocumentsGainsAtOnce() {
        TMyDocument document;
        document.SetPosP(11);
        ScriptedDialogService dialogs;
        TRegler_Frm window(document, dialogs);
        QCOMPARE(window.P_pos_ED->text(), QStringLiteral("11"));
        QCOMPARE(window.I_gesch_ED->text(), QStringLiteral("0"));
        document.SetSpeedI(1234);
        document.SetPosI(-7);
        QCOMPARE(window.I_gesch_ED->text(), QStringLiteral("1234"));
        QCOMPARE(window.I_pos_ED->text(), QStringLiteral("-7"));
    }

    void leavingAnEditStoresTheGainInTheDocumentOnly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("stored");
        QTest::newRow("in range") << "150" << true << 150;
        QTest::newRow("above the track bar") << "2500" << true << 2500;
        QTest::newRow("beyond 16 bits") << "70000" << true << 70000;
        QTest::newRow("blanks around") << " 42 " << true << 42;
        QTest::newRow("letters") << "12a" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("beyond 32 bits") << "3000000000" << false << 0;
    }

    void leavingAnEditStoresTheGainInTheDocumentOnly() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(int, stored);
        for (const Gain& gain : kGains) {
            TMyDocument document;
            ScriptedDialogService dialogs;
            Texts::setLanguage(0);
            TRegler_Frm window(document, dialogs);
            QLineEdit* edit = Edit(window, gain.edit);
            QVERIFY(edit);
            edit->setText(typed);
            Leave(edit);
            QCOMPARE((document.*gain.get)(), stored);
            if (valid) {
                QVERIFY(dialogs.calls.empty());
                QCOMPARE(edit->text(), QString::number(stored));
            } else {
                QCOMPARE(dialogs.calls.size(), std::size_t{1});
                QCOMPARE(dialogs.calls[0].text, LookupText(0, QStringLiteral("IntNeeded")));
                QCOMPARE(dialogs.calls[0].caption, QStringLiteral("Error"));
                QCOMPARE(dialogs.calls[0].icon, MessageIcon::Stop);
            }
        }
    }

    void placementComesFromItsRegistryKey() {
        {
            Registry registry;
            registry.openKey(QStringLiteral("Regler_Frm"), true);
            registry.writeInteger(QStringLiteral("Left"), 40);
            registry.writeInteger(QStringLiteral("Top"), 50);
            registry.writeInteger(QStringLiteral("Width"), 300);
            registry.writeInteger(QStringLiteral("Height"), 200);
            registry.flush();
        }
        TMyDocument document;
        ScriptedDialogService dialogs;
        TRegler_Frm window(document, dialogs);
        QCOMPARE(window.geometry(), QRect(40, 50, 300, 200));
    }

    void textsFollowTheSelectedCatalogue() {
        TMyDocument document;
        ScriptedDialogService dialogs;
        Texts::setLanguage(0);
        TRegler_Frm window(document, dialogs);
        QCOMPARE(window.windowTitle(), QStringLiteral("Regler"));
        QCOMPARE(window.poscontr_GrB->title(), QStringLiteral("Positionsregler"));
        WindowTexts texts;
        QVERIFY(texts.select(QStringLiteral("en_US")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(window.windowTitle(), QStringLiteral("Controller"));
        QCOMPARE(window.poscontr_GrB->title(), QStringLiteral("Position controller"));
        QCOMPARE(window.speedcontr_GrB->title(), QStringLiteral("Speed controller"));
        QVERIFY(texts.select(QStringLiteral("de_CH")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(window.speedcontr_GrB->title(), QStringLiteral("Geschwindigkeitsregler"));
    }

private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(ControllerWindowTest)
#include "ControllerWindowTest.moc"
