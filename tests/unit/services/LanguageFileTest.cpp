/*
 * Tests LanguageFile, which holds one section per key with en and de texts, and the LookupText and
 * Texts functions built on it. Language 0 picks en and 1 picks de. A missing text gives "Error
 * reading Section <key>", and any other language number gives the same without the blank. One
 * object reads the file again when it appears, changes or vanishes. Texts keeps one UI language
 * for all threads; each test that changes it sets it back to 1.
 */
#include "LanguageFile.h"
#include "ExecutableFolder.h"
#include "LookupText.h"
#include "Texts.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

namespace {

class LanguageFileTest : public testing::Test {
protected:
    void write(const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before its filePath is used
    // here.
    const QString path = dir.filePath("lanRes.plf");
};

TEST_F(LanguageFileTest, LooksUpByLanguageWithTheFallbackTexts) {
    write("[Initialize]\r\nen=Initializing...\r\nde=Initialisiere...\r\n"
          "[OnlyEnglish]\r\nen=English only\r\n"
          "[Umlaut]\r\nen=Brake\r\nde=Bremsverz\xF6gerung\r\n");
    const LanguageFile file(path);
    const struct {
        int language;
        const char* key;
        QString expected;
    } cases[] = {
        {0, "Initialize", "Initializing..."},
        {1, "Initialize", "Initialisiere..."},
        {1, "initialize", "Initialisiere..."},
        {0, "OnlyEnglish", "English only"},
        {1, "OnlyEnglish", "Error reading Section OnlyEnglish"},
        {1, "Umlaut", QString::fromUtf8("Bremsverz\xC3\xB6gerung")},
        {0, "NoSuchKey", "Error reading Section NoSuchKey"},
        {2, "Initialize", "Error reading SectionInitialize"},
        {255, "NoSuchKey", "Error reading SectionNoSuchKey"},
    };
    // Section names compare without case. Language 2 or 255 gets the fallback without the blank
    // even where en and de exist. The Umlaut section's single-byte text must decode to the same
    // string as the UTF-8 literal.
    for (const auto& c : cases) {
        EXPECT_EQ(file.text(static_cast<quint8>(c.language), c.key), c.expected)
            << c.language << " " << c.key;
    }
}

TEST_F(LanguageFileTest, AMissingFileGivesTheFallbackAndAppearsLater) {
    const LanguageFile file(path);
    EXPECT_EQ(file.text(0, "Stop"), "Error reading Section Stop");
    EXPECT_EQ(file.text(1, "Stop"), "Error reading Section Stop");

    // The object was built before the file existed, yet it must see the texts now.
    write("[Stop]\nen=Stop\nde=Halt\n");
    EXPECT_EQ(file.text(1, "Stop"), "Halt");
    write("[Stop]\nen=Stop\nde=Anhalten\n");
    EXPECT_EQ(file.text(1, "Stop"), "Anhalten") << "a changed file is read again";
    ASSERT_TRUE(QFile::remove(path));
    // Once the file is gone, the fallback comes back rather than the last text read.
    EXPECT_EQ(file.text(1, "Stop"), "Error reading Section Stop");
}

TEST(LookupTextTest, ReadsTheLanguageFileBesideTheProgram) {
    // LookupText takes no path, so it must agree with a LanguageFile on lanRes.plf in the program
    // folder, for found and missing keys alike.
    const LanguageFile besideProgram(ExecutableFolder() + "/lanRes.plf");
    for (const char* key : {"IntNeeded", "Fehler", "NoSuchKeyAtAll"}) {
        EXPECT_EQ(LookupText(0, key), besideProgram.text(0, key)) << key;
        EXPECT_EQ(LookupText(1, key), besideProgram.text(1, key)) << key;
    }
    EXPECT_EQ(LookupText(0, "NoSuchKeyAtAll"), "Error reading Section NoSuchKeyAtAll");
    EXPECT_EQ(LookupText(2, "IntNeeded"), "Error reading SectionIntNeeded");
}

TEST(TextsTest, TheUiLanguagePicksTheTextsAndOnlyZeroIsEnglish) {
    const struct {
        std::uint8_t language;
        bool english;
    } cases[] = {{0, true}, {1, false}, {2, false}, {255, false}};
    for (const auto& c : cases) {
        // The language is kept as given, even 2 or 255, and english() is true only for 0.
        Texts::setLanguage(c.language);
        EXPECT_EQ(Texts::language(), c.language);
        EXPECT_EQ(Texts::english(), c.english) << int{c.language};
        for (const char* key : {"IntNeeded", "NoSuchKeyAtAll"}) {
            EXPECT_EQ(Texts::text(key), LookupText(c.language, key)) << int{c.language} << key;
            // The char* and QString overloads must give the same text.
            EXPECT_EQ(Texts::text(QString::fromLatin1(key)), LookupText(c.language, key));
        }
    }
    // Leaves the shared language at 1, as the other Texts tests do, so their order does not
    // matter.
    Texts::setLanguage(1);
}

// Room for a text is reserved for either language, whatever the UI language is.
TEST(TextsTest, TextInEachLanguageIsEnglishThenGermanInAnyUiLanguage) {
    for (const std::uint8_t language : {0, 1, 2}) {
        Texts::setLanguage(language);
        // Always the English text first, then the German one, for UI language 0, 1 or 2.
        EXPECT_EQ(Texts::textInEachLanguage(QStringLiteral("IntNeeded")),
                  (QStringList{LookupText(0, "IntNeeded"), LookupText(1, "IntNeeded")}));
    }
    // Without this check, identical texts would let a swapped order pass above.
    EXPECT_NE(LookupText(0, "IntNeeded"), LookupText(1, "IntNeeded"));
    Texts::setLanguage(1);
}

TEST(TextsTest, AWorkerThreadReadsWholeTextsWhileTheLanguageSwitches) {
    const QString english = LookupText(0, "IntNeeded");
    const QString german = LookupText(1, "IntNeeded");
    int strange = 0;
    // The worker reads while this thread flips the language 2000 times; any text that is neither
    // the whole English nor the whole German one counts as strange.
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            const QString text = Texts::text("IntNeeded");
            strange += text != english && text != german ? 1 : 0;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        Texts::setLanguage(static_cast<std::uint8_t>(i % 2));
    }
    // strange is written only by the worker, so it is read after the join.
    worker.join();
    EXPECT_EQ(strange, 0);
    Texts::setLanguage(1);
}

} // namespace
