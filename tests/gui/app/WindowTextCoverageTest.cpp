#include "ExecutableFolder.h"
#include "GuiTestSupport.h"
#include "ScriptedDialogService.h"
#include "TrelvikProgram.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QWidget>
#include <QtTest>

#include <set>
#include <utility>

using namespace gui_test;

namespace {

// Answers no lookup, so the windows keep their German design texts, and keeps every lookup the
// windows make: (context, design text).
class RecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        lookups.insert({QString::fromUtf8(context), QString::fromUtf8(sourceText)});
        return {};
    }
    bool isEmpty() const override { return false; }

    mutable std::set<std::pair<QString, QString>> lookups;
};

struct ShownText {
    QString window;
    QString control;
    QString text;
};

// Every text a user can see on a window and its controls, shown or hidden at the moment: window
// titles, labels, buttons, group titles, tab titles, list items, menus and tool tips.
std::vector<ShownText> CollectTexts(QWidget& window) {
    std::vector<ShownText> texts;
    const auto add = [&](const QObject& control, const QString& text) {
        const QWidget* owner = qobject_cast<const QWidget*>(&control);
        const QString windowName = owner ? owner->window()->objectName() : window.objectName();
        texts.push_back({windowName, control.objectName(), text});
    };
    add(window, window.windowTitle());
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        add(*widget, widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(*label, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(*button, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(*group, group->title());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                add(*combo, combo->itemText(i));
            }
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(*tabs, tabs->tabText(i));
            }
        }
        // Menus show their items' texts; Qt derives an item's tool tip from its text.
        for (QAction* action : widget->actions()) {
            add(*action, action->text());
        }
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            add(*menu, menu->title());
        }
    }
    return texts;
}

// Texts that read the same in both languages (names, telegram types, units, baud rates), and the
// labels the program composes from values and message texts rather than from a design text.
bool LanguageNeutral(const ShownText& shown) {
    static const QSet<QString> neutralTexts = {
        "PPO1",   "PPO2",    "ifak", "softing ", "English", "Deutsch", "AutoInit", "Init",
        "DeInit", "Trelvik", "OK",   "Inc",      "nm",      "um",      "mm",       "m",
        "km",     "h",       "min",  "s",        "mA",      "v",
    };
    static const QSet<QString> composedControls = {
        "Label9",
        "Label11",
        "Einheit1_Lab",
        "Einheit2_Lab",
        "Sollpospar_ED",
        "Lageist_Lab",
        "SollGesch_Lab",
        "SollGesch2_Lab",
        "Sollpos3_Lab",
        "Istpos_Lab",
        "Mompos_Lab",
        "Istgesch_Lab",
        "Iststrom_Lab",
        "AktualBlock_Lab",
        "Temperatur_Lab",
        "SlvFnd_Lab",
        // The about window builds its lines from the version block, in English in both languages.
        "Soft_Lab",
        "Ver_Lab",
        "copy_Lab",
    };
    static const QRegularExpression letters(QStringLiteral("\\p{L}"));
    static const QRegularExpression baudRate(QStringLiteral("^[0-9.]+[kM]Baud$"));
    const QString text = shown.text.trimmed();
    return !text.contains(letters) || neutralTexts.contains(shown.text) ||
           composedControls.contains(shown.control) || baudRate.match(text).hasMatch() ||
           text.startsWith(QStringLiteral("Error reading Section"));
}

} // namespace

class WindowTextCoverageTest : public QObject {
    Q_OBJECT

private slots:
    void everyDesignTextOfEveryWindowHasAnEnglishTranslation() {
        const auto home = FreshCase(vline::TimingMode::Fast);
        // Language 2 keeps the design texts: no catalogue is selected.
        StoreSettings({{"Baudrate", 9}, {"Language", 2}});
        RecordingTranslator recorder;
        QCoreApplication::installTranslator(&recorder);
        ScriptedDialogService dialogs;
        std::set<std::pair<QString, QString>> lookups;
        std::vector<ShownText> shown;
        {
            TrelvikProgram program(dialogs, {QStringLiteral("app_text_coverage_gui_tests"),
                                             QStringLiteral("/NOSPLASH")});
            QVERIFY(program.start());
            for (QWidget* window : program.windows()) {
                const std::vector<ShownText> texts = CollectTexts(*window);
                shown.insert(shown.end(), texts.begin(), texts.end());
            }
            lookups = recorder.lookups;
        }
        QCoreApplication::removeTranslator(&recorder);

        QTranslator english;
        QVERIFY(english.load(ExecutableFolder() + QStringLiteral("/locale/en_US/default.qm")));
        QStringList untranslated;
        std::set<QString> looked;
        // Qt's own widgets translate their texts in contexts of their class names ("QTabBar").
        static const QRegularExpression windowContext(QStringLiteral("^T\\w+_Frm$"));
        for (const auto& [context, text] : lookups) {
            if (!windowContext.match(context).hasMatch()) {
                continue;
            }
            looked.insert(text);
            if (english.translate(context.toUtf8().constData(), text.toUtf8().constData())
                    .isEmpty()) {
                untranslated << context + QStringLiteral(": \"") + text + QLatin1Char('"');
            }
        }
        QStringList fixed;
        for (const ShownText& text : shown) {
            if (!LanguageNeutral(text) && !looked.count(text.text)) {
                fixed << text.window + QLatin1Char('.') + text.control + QStringLiteral(": \"") +
                             text.text + QLatin1Char('"');
            }
        }
        fixed.removeDuplicates();
        for (const QString& line : untranslated + fixed) {
            qInfo().noquote() << line;
        }
        QVERIFY2(untranslated.isEmpty(),
                 qPrintable(QStringLiteral("No English text for:\n") + untranslated.join('\n')));
        QVERIFY2(fixed.isEmpty(),
                 qPrintable(QStringLiteral("Shown without translation:\n") + fixed.join('\n')));
    }
};

QTEST_MAIN(WindowTextCoverageTest)
#include "WindowTextCoverageTest.moc"
