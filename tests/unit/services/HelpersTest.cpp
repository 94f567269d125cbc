/*
 * Checks small helpers against tables of inputs and expected results. The tables cover parsing hex
 * text with -1 for any rejection and rounding halves away from zero to n decimals. They also cover
 * turning pipe-separated dialog filters into Qt name filters, forcing a saved file's extension,
 * and finding the running program's folder.
 */
#include "ExecutableFolder.h"
#include "FileFilter.h"
#include "NumberHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(ParseHexTextTest, ReadsHexadecimalTextsAndRejectsEverythingElse) {
    const struct {
        const char* text;
        qint64 expected;
    } cases[] = {
        {"0", 0},
        {"1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"abcdef", 0xABCDEF},
        {"0x7FFF", 0x7FFF},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"0x00000001", 1},
        {"", -1},
        {"0x", -1},
        {"0X", -1},
        {"123456789", -1},
        {"0x1FFFFFFFF", -1},
        {"G", -1},
        {"0x1g", -1},
        {"12:3", -1},
        {"@", -1},
        {"?", -1},
        {" 1F", -1},
        {"1F ", -1},
        {"-1", -1},
        {"+1", -1},
        {"0x-1", -1},
        {"\xC3\xA4", -1},
        {"00x1", -1},
    };
    // At most eight hex digits after an optional 0x or 0X are accepted, so FFFFFFFF gives
    // 4294967295 while 123456789 and 0x1FFFFFFFF give -1. Empty text, a bare prefix, blanks, signs
    // and any non-hex character also give -1.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHexText(QString::fromUtf8(c.text)), c.expected) << "\"" << c.text << "\"";
    }
}

TEST(RoundToDecimalsTest, RoundsHalvesAwayFromZero) {
    const struct {
        double x;
        int n;
        double expected;
    } cases[] = {
        {1.25, 1, 1.3},      {-1.25, 1, -1.3},     {1.24, 1, 1.2},       {-1.24, 1, -1.2},
        {2.5, 0, 3.0},       {-2.5, 0, -3.0},      {0.0, 3, 0.0},        {123.456, 2, 123.46},
        {0.0001, 4, 0.0001}, {1234.0, -2, 1200.0}, {1250.0, -2, 1300.0}, {-0.4, 0, 0.0},
    };
    for (const auto& c : cases) {
        // A negative n rounds to tens: 1234 with n = -2 gives 1200 and 1250 gives 1300; -1.25 with
        // n = 1 goes away from zero to -1.3.
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.n), c.expected) << c.x << " to " << c.n;
    }
}

TEST(FileFilterTest, TranslatesDialogFiltersToQtNameFilters) {
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"Description|*.kvd|All files|*.*", "Description (*.kvd);;All files (*)"},
        {"Trelvik-Parameter-Datei (*.kvd)|*.kvd|Alle Dateien (*.*)|*.*",
         "Trelvik-Parameter-Datei (*.kvd);;Alle Dateien (*)"},
        {"Tables|*.ref;*.REF", "Tables (*.ref *.REF)"},
        {"|*.mot", "(*.mot)"},
        {"Dangling description", ""},
        {"Motor|*.mot|No patterns||Last", "Motor (*.mot)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Description|pattern pairs are joined by ";;", "*.*" becomes "*" and ";" between patterns
        // a blank. A pair without patterns ends the list, so "Motor|*.mot|No patterns||Last" keeps
        // only "Motor (*.mot)".
        EXPECT_EQ(ToQtFileFilter(c.filter), c.expected) << c.filter;
    }
}

TEST(FileFilterTest, SavedFilesGetTheExtensionOfTheirKind) {
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {
        {"liste.txt", "liste.kvd"},
        {"liste", "liste.kvd"},
        {"liste.kvd", "liste.kvd"},
        {"LISTE.KVD", "LISTE.KVD"},
        {"liste.kvd.bak", "liste.kvd.kvd"},
        {"/home/a.b/liste", "/home/a.b/liste.kvd"},
        {"/home/a.b/liste.", "/home/a.b/liste.kvd"},
    };
    for (const auto& c : cases) {
        // The extension is compared without case and only the last suffix counts, so liste.kvd.bak
        // becomes liste.kvd.kvd; a dot in a folder name is no suffix.
        EXPECT_EQ(WithFileExtension(c.chosen, "kvd"), c.saved) << c.chosen;
    }
}

TEST(ExecutableFolderTest, IsTheFolderOfThisProgram) {
    // /proc/self/exe is the Linux link to the running program, so its target gives the expected
    // folder without using ExecutableFolder.
    const QFileInfo program(QFile::symLinkTarget("/proc/self/exe"));
    EXPECT_EQ(ExecutableFolder(), program.absolutePath());
    EXPECT_TRUE(QFileInfo(ExecutableFolder()).isDir());
}

} // namespace
