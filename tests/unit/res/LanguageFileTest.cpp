#include "ExecutableFolder.h"
#include "IniFile.h"
#include "LookupKeyScanner.h"
#include "LookupText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Every key the program looks up by its fixed name. Keys built at run time ("Fehler-" + fault
// code) are listed here one by one; literal keys in the sources are found by the scanner too.
const QStringList kProgramKeys = {
    // start-up and connection
    "Label11", "Label9", "Istpos_Lab", "Istgesch_Lab", "No_Interface", "Initialize", "InitErr9",
    "InitErr10", "InitErr_general", "ErrNum", "Beschr", "EnterSlaveID", "ErrInit", "BadID",
    "InitHwSlave", "NoSlaveFound", "switchPPO1", "LLSlave", "NoSlaveatID1", "NoSlaveatID2",
    "SlvFnd_Lab", "TerminateThread", "Kommunikation_schliessen", "Kommunikation_schliessen_Error",
    "Kommunikation_schliessen_OK", "IDtooBig", "InitFirst",
    // drive control, block grid headings, settings window, integer input
    "Fehler", "Parameterfehler", "Position", "Zeit", "Mode", "Geschwindigkeit", "Beschleunigung",
    "Bremsung", "Strom", "Access_define", "IntNeeded", "NumberNeeded",
    // status display of the cyclic thread
    "Iststrom_Lab", "AktualBlock_Lab", "Temperatur_Lab", "keinFehler", "Fehler-1", "Fehler-2",
    "Fehler-4", "Fehler-8", "Fehler-16", "Fehler-32", "Fehler-64", "Fehler-128", "Fehler-256",
    "Fehler-512", "show_STW", "show_ZSW", "EINSCHALTSPERRE", "FAHRAUFTRAG AKTIV", "STOERUNG",
    "EINSCHALTBEREIT", "Ziel_reached",
    // block-table transfer
    "write", "read", "Spalte", "Zeile", "Finish", "Stop",
    // interface adapters: live-list rows and parameter results
    "LLMaster", "LLunknown", "No_write", "written_Ok", "ErretParam", "OkretParam",
    // drive parameters and data sets
    "TimeUnit", "ParamDefault", "MotDefault", "will_be_retreived", "otherPPO",
    "successfully_retreived", "NoSave1", "NoSave2", "falsePass", "OnlyOpenmot", "Zaehler",
    "Dauertest", "ErrParamFile", "Vorsch2_Lab", "OnlyOpenkvd", "ReadParam", "WriteParam",
    // bus scan and simulation
    "BusNodes", "Parameter", "Wert", "Einheit", "mr", "kMdyn", "JM", "JL", "ML", "Ri", "Li", "km",
    "kn", "kiq", "Ra", "Cext", "Vs", "MotParam", "MotAuswahl", "leereRefTab"};

QString languageFilePath() {
    return QDir(ExecutableFolder()).filePath("lanRes.plf");
}

QByteArray languageFileBytes() {
    QFile file(languageFilePath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << languageFilePath().toStdString();
    return file.readAll();
}

// The file as it is written, line by line, before any reader folds duplicates or strips blanks.
struct RawEntry {
    QString section;
    QString name;
    QString value;
};

struct RawLanguageFile {
    QStringList sections;
    QList<RawEntry> entries;
};

RawLanguageFile parseRaw(const QString& text) {
    RawLanguageFile raw;
    for (const QString& line : text.split("\r\n")) {
        if (line.isEmpty() || line.startsWith(';')) {
            continue;
        }
        if (line.startsWith('[') && line.endsWith(']')) {
            raw.sections << line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        raw.entries << RawEntry{raw.sections.value(raw.sections.size() - 1), line.left(equals),
                                equals < 0 ? QString() : line.mid(equals + 1)};
    }
    return raw;
}

QString text(const IniFile& file, const QString& key, const QString& language) {
    return file.readString(key, language, QString());
}

} // namespace

TEST(LanguageFile, HoldsEnglishAndGermanTextForEveryKeyTheProgramLooksUp) {
    const QStringList scanned =
        LookupKeyScanner::keysInFolders(TRELVIK_SOURCE_DIR, {"bus", "app", "drive", "tools"});
    QStringList keys = kProgramKeys + scanned;
    keys.removeDuplicates();

    // Looked up as the program does, from the file beside the executable.
    ASSERT_TRUE(QFile::exists(languageFilePath())) << languageFilePath().toStdString();
    for (const QString& key : keys) {
        for (const quint8 language : {0, 1}) {
            const QString shown = LookupText(language, key);
            EXPECT_FALSE(shown.isEmpty() || shown.startsWith("Error reading Section"))
                << "language " << int(language) << " has no text for " << key.toStdString();
        }
    }
}

TEST(LanguageFile, IsUtf8WithoutByteOrderMarkWithCrLfLineEnds) {
    const QByteArray bytes = languageFileBytes();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "byte order mark";

    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    EXPECT_FALSE(utf8.hasError()) << "not valid UTF-8";

    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool lineFeed = bytes[i] == '\n';
        const bool carriageReturn = bytes[i] == '\r';
        if (lineFeed) {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
        if (carriageReturn) {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

TEST(LanguageFile, HasOneSectionPerKeyWithExactlyAnEnglishAndAGermanSingleLineText) {
    const RawLanguageFile raw = parseRaw(QString::fromUtf8(languageFileBytes()));
    QSet<QString> seen;
    for (const QString& section : raw.sections) {
        EXPECT_FALSE(seen.contains(section.toLower()))
            << "duplicate [" << section.toStdString() << "]";
        seen.insert(section.toLower());
    }

    for (const RawEntry& entry : raw.entries) {
        const std::string where = entry.section.toStdString() + "/" + entry.name.toStdString();
        EXPECT_TRUE(entry.name == "en" || entry.name == "de") << "unexpected entry " << where;
        // A Windows profile reader strips blanks around a value and quotes around it, so a text
        // written with them would not show as written.
        EXPECT_EQ(entry.value, entry.value.trimmed()) << "blanks around " << where;
        EXPECT_FALSE(entry.value.startsWith('"') || entry.value.startsWith('\''))
            << "quoted " << where;
    }

    const IniFile file(languageFilePath());
    for (const QString& section : file.sections()) {
        QStringList entries = file.keys(section);
        entries.sort();
        EXPECT_EQ(entries, QStringList({"de", "en"})) << section.toStdString();
    }
}

TEST(LanguageFile, GermanTextsUseUmlautsRatherThanTheirTransliterations) {
    const IniFile file(languageFilePath());
    static const QRegularExpression transliterated(
        "stoer|gueltig|fuer|ueber|oeffn|waehl|pruef|moegl|zaehl|laeuft|traeg|bestaet|zurueck",
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& key : file.sections()) {
        const QString german = text(file, key, "de");
        EXPECT_FALSE(german.contains(transliterated))
            << key.toStdString() << ": " << german.toStdString();
    }

    const struct {
        const char* key;
        const char* word;
    } spotChecks[] = {{"STOERUNG", "STÖRUNG"},    {"TimeUnit", "ungültig"},
                      {"Fehler-16", "Überstrom"}, {"InitFirst", "öffnen"},
                      {"Zaehler", "Zähler"},      {"Fehler-512", "nichtflüchtigen"}};
    for (const auto& check : spotChecks) {
        EXPECT_TRUE(text(file, check.key, "de").contains(QString::fromUtf8(check.word)))
            << check.key << " lacks " << check.word;
    }
}

TEST(LanguageFile, StatusMeaningsShareThePrefixOfTheBuiltInFallback) {
    // The status display shows "Bedeutung:" / "Description:" when no listed bit is set, and the
    // endurance test waits for the German text "Bedeutung: EINSCHALTBEREIT".
    const IniFile file(languageFilePath());
    for (const char* key :
         {"EINSCHALTSPERRE", "FAHRAUFTRAG AKTIV", "STOERUNG", "EINSCHALTBEREIT"}) {
        EXPECT_TRUE(text(file, key, "de").startsWith("Bedeutung: ")) << key;
        EXPECT_TRUE(text(file, key, "en").startsWith("Description: ")) << key;
    }
    EXPECT_EQ(text(file, "EINSCHALTBEREIT", "de"), "Bedeutung: EINSCHALTBEREIT");
}

TEST(LanguageFile, SlaveRowTextDoesNotOccurInTheOtherStationKinds) {
    // The automatic connection takes every live-list row containing the "LLSlave" text as a slave.
    const IniFile file(languageFilePath());
    for (const char* language : {"en", "de"}) {
        const QString slave = text(file, "LLSlave", language);
        EXPECT_FALSE(text(file, "LLMaster", language).contains(slave)) << language;
        EXPECT_FALSE(text(file, "LLunknown", language).contains(slave)) << language;
    }
}

TEST(LanguageFile, TextsFollowedDirectlyByANumberEndInASeparator) {
    // These texts are followed by a number or hex digits with no blank in between (and a
    // trailing blank would not survive the reader), so each must end in a separator of its own.
    const IniFile file(languageFilePath());
    static const QRegularExpression separatorAtEnd("(=|:|\\bP|0x)$");
    for (const char* key : {"Label11", "ErretParam", "OkretParam", "show_STW", "show_ZSW"}) {
        for (const char* language : {"en", "de"}) {
            const QString shown = text(file, key, language) + "47";
            EXPECT_TRUE(text(file, key, language).contains(separatorAtEnd))
                << key << "/" << language << " reads \"" << shown.toStdString() << "\"";
        }
    }
}
