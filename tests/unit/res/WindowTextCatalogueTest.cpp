/*
 * Loads the compiled catalogue for a locale from the locale folder beside the test program. Checks
 * that the main window's tab captions translate under the TMain_Frm context: to English for en_US,
 * and to the same text for de_CH. Under any other context they translate to nothing.
 */
#include "ExecutableFolder.h"

#include <QDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// For "en_US" this gives <program folder>/locale/en_US/default.qm.
QString cataloguePath(const QString& locale) {
    return QDir(ExecutableFolder()).filePath("locale/" + locale + "/default.qm");
}

} // namespace

TEST(WindowTextCatalogue, TranslatesTheMainWindowTabsInTheWindowsContext) {
    const struct {
        const char* locale;
        const char* designText;
        const char* shown;
    } cases[] = {
        {"en_US", "Position", "Position"},
        {"en_US", "Parameter", "Parameters"},
        {"en_US", "Fahrdatensätze", "Traversing blocks"},
        {"en_US", "Dauertest", "Endurance test"},
        {"en_US", "Motorparameter", "Motor parameters"},
        {"de_CH", "Fahrdatensätze", "Fahrdatensätze"},
        {"de_CH", "Motorparameter", "Motorparameter"},
    };
    for (const auto& c : cases) {
        // A fresh translator for each case, so a catalogue loaded for one locale cannot answer for
        // the next.
        QTranslator translator;
        ASSERT_TRUE(translator.load(cataloguePath(c.locale)))
            << cataloguePath(c.locale).toStdString();
        EXPECT_EQ(translator.translate("TMain_Frm", c.designText), QString::fromUtf8(c.shown))
            << c.locale << ": " << c.designText;
    }
}

TEST(WindowTextCatalogue, MessageContextIsTheWindowClass) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(cataloguePath("en_US")));
    EXPECT_EQ(translator.translate("TMain_Frm", "Dauertest"), "Endurance test");
    // QTranslator returns an empty string when it has no entry, so these checks show the text is
    // bound to TMain_Frm alone.
    EXPECT_TRUE(translator.translate("", "Dauertest").isEmpty());
    EXPECT_TRUE(translator.translate("TOther_Frm", "Dauertest").isEmpty());
}
