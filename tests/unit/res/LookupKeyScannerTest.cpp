/*
 * Checks keysInSource on short snippets, each paired with the keys it must yield: plain, wrapped
 * and u""_s literals, a call split over lines, a language argument that is itself a call, and
 * snippets that must yield nothing.
 */
#include "LookupKeyScanner.h"

#include <gtest/gtest.h>

TEST(LookupKeyScanner, FindsLiteralKeysOfLookupTextCalls) {
    const struct {
        const char* source;
        QStringList keys;
    } cases[] = {
        {R"(box.show(LookupText(m_language, "InitFirst"));)", {"InitFirst"}},
        {R"(LookupText(language(), "FAHRAUFTRAG AKTIV"))", {"FAHRAUFTRAG AKTIV"}},
        {"label = LookupText(doc->language(),\n                   \"Istpos_Lab\") + \" \";",
         {"Istpos_Lab"}},
        {R"(LookupText(lang, "read") + " " + LookupText(lang, "Spalte"))", {"read", "Spalte"}},
        {R"(LookupText(language(), QStringLiteral("written_Ok")) + code)", {"written_Ok"}},
        {R"(LookupText(lang, QLatin1String("ErretParam")))", {"ErretParam"}},
        {R"(LookupText(lang, u"Finish"_s))", {"Finish"}},
        {R"(LookupText(lang, "Fehler-" + QString::number(code)))", {}},
        {R"(LookupText(lang, QStringLiteral("Fehler-") + QString::number(code)))", {}},
        {R"(LookupText(lang, key))", {}},
        {R"(MyLookupText(lang, "NotACall"))", {}},
    };
    // Each snippet is streamed on failure so the failing case can be found, and QStringList
    // equality also checks the order of the keys.
    for (const auto& c : cases) {
        EXPECT_EQ(LookupKeyScanner::keysInSource(c.source), c.keys) << c.source;
    }
}
