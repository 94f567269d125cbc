/*
 * Tests IniFile, which reads a profile-style text file into sections and keys and can write
 * changed values back. The fixture writes raw bytes into a temporary folder, so each test sets
 * line endings, encoding and damage exactly. Reading is checked for a missing file, case-blind
 * names, trimmed blanks, the first of duplicates winning, headers broken by a lone CR or a lost
 * bracket, two encodings and integer parsing. Saving is checked for CRLF UTF-8 output, replacement
 * in place, byte-stable re-saves, and failures that leave the old file untouched.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test {
protected:
    QString pathOf(const QString& name) const { return dir.filePath(name); }

    QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("t.ini")) {
        QFile file(pathOf(name));
        // EXPECT rather than ASSERT, because googletest allows ASSERT only in functions returning
        // void; the path is returned even if opening failed.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile closes when it goes out of scope on return, so the bytes are on disk before
        // IniFile reads the path.
        return file.fileName();
    }

    static QByteArray readBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    const IniFile ini(pathOf("absent.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("S", "k", "fallback"), "fallback");
    EXPECT_EQ(ini.readInteger("S", "k", -5), -5);
    // A missing file is no error: every read falls back to the caller's default.
    EXPECT_TRUE(ini.sections().isEmpty());
}

// Parameter, block-table and motor files use keys such as "2/0", "3;5" and "Edit 7"; Windows
// compares names without regard to case and strips blanks around names and values.
TEST_F(IniFileTest, ReadsKeyShapesCaseAndBlanksWithEveryLineEnding) {
    // Each line tests one rule: a ";" comment line, keys holding "/", ";" and blanks, blanks
    // around "=" and inside a header's brackets, an empty value, and a line without "=", which is
    // no key.
    const QByteArray lines[] = {"; a comment line",    "[Block]", "2/0=120",        "3;5 = -7",
                                "Edit 7=  seven  ",    "Empty=",  "[ Motor Data ]", "Kp=1.5",
                                "no equals sign here", "Last=end"};
    // The same lines are joined by CRLF, LF and lone CR in turn, and every expectation must hold
    // for each.
    for (const QByteArray& newline : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        QByteArray content;
        for (const QByteArray& line : lines) {
            content += line + newline;
        }
        const IniFile ini(writeFile(content));
        ASSERT_TRUE(ini.exists());
        const struct {
            const char* section;
            const char* key;
            const char* expected;
        } cases[] = {
            {"Block", "2/0", "120"},       {"block", "2/0", "120"},
            {"BLOCK", "3;5", "-7"},        {"Block", "Edit 7", "seven"},
            {"Block", "edit 7", "seven"},  {"Block", "Empty", ""},
            {"Motor Data", "kp", "1.5"},   {"motor data", "Last", "end"},
            {"Block", "Kp", "<default>"},  {"Missing", "2/0", "<default>"},
            {"Block", "2/1", "<default>"}, {"Motor Data", "no equals sign here", "<default>"},
        };
        // Kp lives only in Motor Data, so looking it up in Block gives the default; keys belong to
        // one section.
        for (const auto& c : cases) {
            EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), c.expected)
                << c.section << "/" << c.key << " with newline size " << newline.size();
        }
        // Section names come back as written, blanks trimmed, in file order.
        EXPECT_EQ(ini.sections(), QStringList({"Block", "Motor Data"}));
        // The lookup name "block" is case-blind, but the keys are listed as spelled in the file
        // and in file order.
        EXPECT_EQ(ini.keys("block"), QStringList({"2/0", "3;5", "Edit 7", "Empty"}));
    }
}

// A file saved with one line ending and edited with another: each of CRLF, LF and a lone CR ends
// a line. A header split by a lone CR is a damaged header, so the key below it lands in no section
// rather than in the one above.
TEST_F(IniFileTest, EveryLineEndingEndsALineAlsoInsideAHeader) {
    // Traced: "[Block]" gets 1/0=5. "[Bl" and "ock]" are two damaged lines, so 2/0=6 belongs to no
    // section. An empty line follows, then "[Motor]" with Kp=1.
    const IniFile ini(writeFile("[Block]\r1/0=5\r\n[Bl\rock]\n2/0=6\r\n\r[Motor]\rKp=1\n"));
    EXPECT_EQ(ini.sections(), QStringList({"Block", "Motor"}));
    EXPECT_EQ(ini.keys("Block"), QStringList({"1/0"}));
    EXPECT_EQ(ini.readString("Block", "1/0", ""), "5");
    EXPECT_EQ(ini.readString("Block", "2/0", "<default>"), "<default>");
    EXPECT_EQ(ini.readString("Motor", "Kp", ""), "1");
}

TEST_F(IniFileTest, FirstOfDuplicateKeysWins) {
    const IniFile ini(
        writeFile("[S]\r\nKey=first\r\nkey=second\r\nKEY=third\r\n[s]\r\nKey=later\r\n"));
    // Key, key and KEY are one name, so only the first value counts; the later "[s]" repeats S and
    // adds no key.
    EXPECT_EQ(ini.readString("S", "Key", ""), "first");
    EXPECT_EQ(ini.keys("S"), QStringList({"Key"}));
    EXPECT_EQ(ini.sections(), QStringList({"S"}));
}

// A damaged language or parameter file: a header that lost its "]" drops the keys below it up to
// the next sound header, and nothing else.
TEST_F(IniFileTest, AHeaderWithoutClosingBracketKeepsItsKeysOutOfEverySection) {
    for (const QByteArray& newline : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        const QByteArray lines[] = {"[A]", "a=1", "[B", "2=x", "b=2", "  [C]",
                                    "c=3", "[D",  "[E", "e=5", "[F]", "f=6"};
        QByteArray content;
        for (const QByteArray& line : lines) {
            content += line + newline;
        }
        const IniFile ini(writeFile(content));
        EXPECT_EQ(ini.sections(), QStringList({"A", "C", "F"})) << newline.size();
        EXPECT_EQ(ini.keys("A"), QStringList({"a"}));
        EXPECT_EQ(ini.keys("C"), QStringList({"c"}));
        EXPECT_EQ(ini.keys("F"), QStringList({"f"}));
        // "B\n2" checks that the broken header was not joined with the line after it into one
        // section name; A and C must not pick up the dropped keys either.
        for (const char* section : {"B", "B\n2", "D", "E", "A", "C"}) {
            EXPECT_EQ(ini.readString(section, "2", "<default>"), "<default>") << section;
            EXPECT_EQ(ini.readString(section, "b", "<default>"), "<default>") << section;
            EXPECT_EQ(ini.readString(section, "e", "<default>"), "<default>") << section;
        }
        EXPECT_EQ(ini.readString("C", "c", ""), "3");
    }
}

TEST_F(IniFileTest, ReadsUtf8AndWindows1252Umlauts) {
    const QString expected =
        QString::fromUtf8("Bremsung \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8", "[T]\r\nde=Bremsung \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\n"},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF[T]\r\nde=Bremsung \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F \xE2\x82\xAC\r\n"},
        {"Windows-1252", "[T]\r\nde=Bremsung \xE4\xF6\xFC\xDF \x80\r\n"},
    };
    for (const auto& c : cases) {
        const IniFile ini(writeFile(c.bytes));
        EXPECT_EQ(ini.readString("T", "de", ""), expected) << c.name;
        // A single section named T shows the byte order mark did not become part of the first
        // header.
        EXPECT_EQ(ini.sections(), QStringList({"T"})) << c.name;
    }
}

TEST_F(IniFileTest, ReadsIntegersAsAProfileReaderDoes) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"  17", 17},
        {"-7", -7},
        {"+8", 8},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -99},
        {"12abc", -99},
        {"abc", -99},
        {"", -99},
        {"1.5", -99},
        {"0x", -99},
        {"- 5", -99},
        {"0xFFFFFFFFFFFFFFFFFF", -99},
    };
    // Each case becomes key v<index> in one section, so a failure leads back to its case. Leading
    // blanks, a sign and a 0x prefix are taken. Anything outside the int range, trailing text, a
    // decimal point, a bare 0x or a blank after the sign gives the default -99.
    QByteArray content = "[N]\n";
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        content += "v" + QByteArray::number(i) + "=" + cases[i].text + "\n";
    }
    const IniFile ini(writeFile(content));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(ini.readInteger("N", QStringLiteral("v%1").arg(i), -99), cases[i].expected)
            << "\"" << cases[i].text << "\"";
    }
    EXPECT_EQ(ini.readInteger("N", "missing", 3), 3);
}

TEST_F(IniFileTest, SavesUtf8WithCrLfKeepingOrderAndReplacingInPlace) {
    const QString path = writeFile("; kept\n[First]\nA=1\nB=2\n[Second]\nC=3\n");
    IniFile ini(path);
    // Lower-case "first" and "b" land on the existing B in [First], which keeps its spelling.
    ini.writeString("first", "b",
                    QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                      "e"));
    // A new key goes to the end of its section, D after C.
    ini.writeInteger("Second", "D", -4);
    // A new section goes to the end of the file, and the blanks around the value are trimmed on
    // save.
    ini.writeString("Third", "Edit 7", "  padded  ");
    // Each line break becomes one blank, a CRLF counting as one, so a value cannot start a new
    // line or inject a header.
    ini.writeString("Third", "Broken", "line one\r\nline two\n[Injected]");
    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();

    const QByteArray bytes = readBytes(path);
    // Equal counts mean every \n is preceded by \r.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends in CRLF";
    QList<QByteArray> lines = bytes.split('\n');
    // Dropping the "\r" and "" pieces ignores empty lines, including whatever follows the last
    // line end.
    lines.removeAll("\r");
    lines.removeAll("");
    EXPECT_EQ(lines,
              QList<QByteArray>({"; kept\r", "[First]\r", "A=1\r",
                                 "B=Gr\xC3\xB6\xC3\x9F"
                                 "e\r",
                                 "[Second]\r", "C=3\r", "D=-4\r", "[Third]\r", "Edit 7=padded\r",
                                 "Broken=line one line two [Injected]\r"}));
    // A fresh IniFile saved unchanged must write back the same bytes.
    ASSERT_TRUE(IniFile(path).save());
    EXPECT_EQ(readBytes(path), bytes) << "saving an unchanged file changes nothing";

    const IniFile again(path);
    EXPECT_EQ(again.sections(), QStringList({"First", "Second", "Third"}));
    EXPECT_EQ(again.keys("First"), QStringList({"A", "B"}));
    EXPECT_EQ(again.readString("First", "B", ""), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                                    "e"));
    EXPECT_EQ(again.readInteger("Second", "D", 0), -4);
}

TEST_F(IniFileTest, WritingReplacesTheFirstOfDuplicates) {
    const QString path = writeFile("[S]\nKey=first\nKEY=second\n");
    IniFile ini(path);
    // Writing replaces the first duplicate, so it also wins when the saved file is read again
    // under any spelling.
    ini.writeString("s", "key", "new");
    EXPECT_EQ(ini.readString("S", "Key", ""), "new");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(IniFile(path).readString("S", "KEY", ""), "new");
}

TEST_F(IniFileTest, FailedSaveReportsAndLeavesTheOldFileIntact) {
    IniFile intoMissingFolder(pathOf("no/such/folder/x.ini"));
    intoMissingFolder.writeString("S", "k", "v");
    QString error;
    EXPECT_FALSE(intoMissingFolder.save(&error));
    // The error text names the file that could not be saved.
    EXPECT_TRUE(error.contains("x.ini")) << error.toStdString();

    // A name so long that the temporary file beside it cannot be created: the write fails
    // after the old file was found, even for a user who may write everywhere.
    const QString longName = QString(250, QLatin1Char('n')) + ".ini";
    const QString path = writeFile("[S]\r\nk=old\r\n", longName);
    IniFile changed(path);
    changed.writeString("S", "k", "new");
    error.clear();
    EXPECT_FALSE(changed.save(&error));
    EXPECT_FALSE(error.isEmpty());
    // The old bytes and a folder holding only the target show the failed save neither truncated
    // the file nor left a temporary.
    EXPECT_EQ(readBytes(path), QByteArray("[S]\r\nk=old\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({longName}))
        << "no temporary file is left behind";
}

TEST_F(IniFileTest, SaveIntoReadOnlyFolderFailsWithoutTouchingTheFile) {
    const QString path = writeFile("[S]\r\nk=old\r\n");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // If the folder is still writable, this user ignores permission bits; the folder is made
    // writable again before the test skips.
    if (QFileInfo(dir.path()).isWritable()) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user may write into read-only folders";
    }
    IniFile ini(path);
    ini.writeString("S", "k", "new");
    EXPECT_FALSE(ini.save());
    // Write permission comes back before the check, and also so QTemporaryDir can remove the
    // folder afterwards.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readBytes(path), QByteArray("[S]\r\nk=old\r\n"));
}

} // namespace
