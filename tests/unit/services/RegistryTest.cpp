#include "Registry.h"
#include "DriveCodes.h"
#include "FileSizeLimit.h"
#include "RegistryError.h"
#include "SettingsIniText.h"
#include "StoredSettings.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test works in a key of its own, so runs and parallel tests do not meet.
class RegistryTest : public testing::Test {
protected:
    RegistryTest()
        : key(QStringLiteral("ServicesTest %1").arg(QUuid::createUuid().toString(QUuid::Id128))) {}
    ~RegistryTest() override { Registry().deleteKey(key); }

    const QString key;
};

TEST_F(RegistryTest, TestsUseTheBuildsConfigurationFolderOnly) {
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    ASSERT_FALSE(configHome.isEmpty()) << "the test must run with XDG_CONFIG_HOME set";
    const QString location = Registry().storageLocation();
    EXPECT_TRUE(location.startsWith(QDir(QString::fromLocal8Bit(configHome)).absolutePath() + "/"))
        << location.toStdString();
    EXPECT_TRUE(location.endsWith("Feldrun Electric AG/Trelvik.conf")) << location.toStdString();
}

TEST_F(RegistryTest, OpensOnlyExistingKeysUnlessAskedToCreate) {
    Registry registry;
    EXPECT_FALSE(registry.keyExists(key));
    EXPECT_FALSE(registry.openKey(key, false));
    EXPECT_TRUE(registry.currentKey().isEmpty());
    ASSERT_TRUE(registry.openKey(key, true));
    registry.writeInteger("Left", 10);
    ASSERT_TRUE(registry.flush());

    Registry later;
    EXPECT_TRUE(later.keyExists(key));
    EXPECT_TRUE(later.openKey(key, false));
    EXPECT_EQ(later.readInteger("Left"), 10);
}

TEST_F(RegistryTest, KeepsIntegersAndStringsWithBlanksInTheirNames) {
    {
        Registry registry;
        ASSERT_TRUE(registry.openKey(key, true));
        registry.writeInteger("Language", 0);
        registry.writeInteger("Baudrate", -1);
        registry.writeString("Edit 7", QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                         "e = 7; x/y"));
        registry.writeString("Anfang", "-3000");
        registry.writeString("Empty", "");
    }
    Registry registry;
    ASSERT_TRUE(registry.openKey(key, false));
    EXPECT_TRUE(registry.valueExists("Edit 7"));
    EXPECT_FALSE(registry.valueExists("Edit 8"));
    EXPECT_EQ(registry.readInteger("Language"), 0);
    EXPECT_EQ(registry.readInteger("Baudrate"), -1);
    EXPECT_EQ(registry.readString("Edit 7"), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                               "e = 7; x/y"));
    EXPECT_EQ(registry.readString("Anfang"), "-3000");
    EXPECT_EQ(registry.readInteger("Anfang"), -3000);
    EXPECT_TRUE(registry.valueExists("Empty"));
    EXPECT_EQ(registry.readString("Empty"), "");
}

TEST_F(RegistryTest, ReadingAMissingOrWrongValueThrowsNamingKeyAndValue) {
    Registry registry;
    ASSERT_TRUE(registry.openKey(key, true));
    registry.writeString("Text", "abc");
    const auto message = [&](const auto& read) -> std::string {
        try {
            read();
        } catch (const RegistryError& error) {
            return error.what();
        }
        return "no error";
    };
    for (const std::string& text : {message([&] { registry.readInteger("Baudrate"); }),
                                    message([&] { registry.readString("Baudrate"); })}) {
        EXPECT_NE(text.find("\"Baudrate\""), std::string::npos) << text;
        EXPECT_NE(text.find(key.toStdString()), std::string::npos) << text;
    }
    EXPECT_NE(message([&] { registry.readInteger("Text"); }).find("\"Text\""), std::string::npos);
}

TEST_F(RegistryTest, DeletesAKeyWithItsValues) {
    Registry registry;
    ASSERT_TRUE(registry.openKey(key + "\\Inner", true));
    registry.writeInteger("Row 3", 5);
    ASSERT_TRUE(registry.openKey(key, true));
    registry.writeInteger("Row 4", 6);
    EXPECT_TRUE(registry.keyExists(key + "/Inner"));

    EXPECT_TRUE(registry.deleteKey(key));
    EXPECT_FALSE(registry.keyExists(key));
    EXPECT_FALSE(registry.keyExists(key + "\\Inner"));
    EXPECT_FALSE(registry.valueExists("Row 4"));
    EXPECT_FALSE(registry.deleteKey(key));
    ASSERT_TRUE(registry.flush());
    EXPECT_FALSE(Registry().keyExists(key));
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

// Values whose text needs the settings file's escapes, under keys that need them too.
const struct {
    const char* key;
    QVariant value;
} kAwkwardValues[] = {
    {"Divers/Language", 1},
    {"Divers/Baudrate", -1},
    {"Divers/Edit 7", QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                        "e = 7; x/y")},
    {"Divers/Empty", QString()},
    {"Divers/SlaveAddress", " 12"},
    {"Divers/Trailing", "12 "},
    {"Divers/List", "a, b"},
    {"Divers/At", "@home"},
    {"Divers/Quotes", "say \"hi\" \\ back"},
    {"Divers/Controls", QString::fromUtf8("tab\tline\nreturn\r\x01"
                                          "2 bell\a")},
    {"Divers/Wide", QString::fromUtf8("\xCE\xA9 \xE2\x82\xAC")},
    {"Divers/Inner/Row 3", 5},
    {"Paramlist/920", 12345},
    {"Main Frm/Left", 10},
    {"General/Odd", "x"},
    {"Top", "level"},
    {"\xCE\xA9 key/%name", "v"},
};

// The settings a user has, written by the program's earlier versions through QSettings, load as
// they were, and the program writes the very same text for them.
TEST(SettingsFileTest, KeepsTheLayoutQSettingsGivesTheFile) {
    const TestHome home;
    const QString qtFile = home.path() + "/qt.conf";
    {
        QSettings settings(qtFile, QSettings::IniFormat);
        for (const auto& entry : kAwkwardValues) {
            settings.setValue(QString::fromUtf8(entry.key), entry.value);
        }
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    const SettingsIniText read = SettingsIniText::parse(ReadBytes(qtFile));
    SettingsIniText written;
    for (const auto& entry : kAwkwardValues) {
        const QString key = QString::fromUtf8(entry.key);
        EXPECT_EQ(read.value(key), entry.value.toString()) << entry.key;
        written.setValue(key, entry.value.toString());
    }
    EXPECT_EQ(written.text(), ReadBytes(qtFile));
}

// A save that runs out of room keeps the old file byte for byte and says why; the changes stay
// for the next save.
TEST(SettingsFileTest, AFailedFlushKeepsTheOldFileAndTheChanges) {
    const TestHome home;
    {
        StoredSettings settings;
        settings.setLanguage(1);
        ASSERT_TRUE(settings.flush());
    }
    const QString path = Registry().storageLocation();
    const QByteArray old = ReadBytes(path);
    ASSERT_EQ(old, "[Divers]\nLanguage=1\n");
    StoredSettings settings;
    settings.setScaleStart(QString(200, QLatin1Char('7')));
    {
        const FileSizeLimit limit(64);
        EXPECT_FALSE(settings.flush());
    }
    EXPECT_EQ(settings.errorString(),
              QString("Cannot write %1: File too large").arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Trelvik.conf"});
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(StoredSettings().scaleStart(), QString(200, QLatin1Char('7')));
}

// Two objects that write different values both keep them, and an entry the program does not know
// (a later version's, or the virtual line's) keeps its exact text.
TEST(SettingsFileTest, AFlushMergesIntoTheFileAsItIsThen) {
    const TestHome home;
    const QString path = Registry().storageLocation();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[vline]\r\ndelay = @Variant(\\0\\0\\0\\x2) ; tuned\r\n");
    }
    Registry first;
    Registry second;
    first.openKey("Divers", true);
    second.openKey("Paramlist", true);
    first.writeInteger("Language", 0);
    second.writeInteger("920", 7);
    EXPECT_FALSE(second.keyExists("Divers")) << "not written yet";
    ASSERT_TRUE(first.flush());
    EXPECT_TRUE(second.keyExists("Divers")) << "the file changed on the disk";
    ASSERT_TRUE(second.flush());
    EXPECT_EQ(ReadBytes(path), "[vline]\ndelay=@Variant(\\0\\0\\0\\x2)\n\n"
                               "[Divers]\nLanguage=0\n\n"
                               "[Paramlist]\n920=7\n");
    QSettings qt(path, QSettings::IniFormat);
    EXPECT_EQ(qt.value("Divers/Language").toInt(), 0);
    EXPECT_EQ(qt.value("Paramlist/920").toInt(), 7);
}

TEST(StoredSettingsTest, EachChoiceIsKeptUnderItsNameInDivers) {
    const TestHome home;
    {
        const StoredSettings fresh;
        EXPECT_EQ(fresh.baudRate(), std::nullopt);
        EXPECT_EQ(fresh.language(), std::nullopt);
        EXPECT_EQ(fresh.slaveAddress(), std::nullopt);
        EXPECT_EQ(fresh.password(), std::nullopt);
    }
    const struct {
        std::function<void(StoredSettings&)> write;
        const char* name;
        QString stored;
        std::function<QVariant(const StoredSettings&)> read;
    } cases[] = {
        {[](StoredSettings& s) { s.setBaudRate(7); }, "Baudrate", "7",
         [](const StoredSettings& s) { return QVariant(*s.baudRate()); }},
        {[](StoredSettings& s) { s.setInterfaceIndex(1); }, "Interface", "1",
         [](const StoredSettings& s) { return QVariant(*s.interfaceIndex()); }},
        {[](StoredSettings& s) { s.setTelegramIndex(0); }, "PPO", "0",
         [](const StoredSettings& s) { return QVariant(*s.telegramIndex()); }},
        {[](StoredSettings& s) { s.setSlaveAddress(" 12"); }, "SlaveAddress", " 12",
         [](const StoredSettings& s) { return QVariant(*s.slaveAddress()); }},
        {[](StoredSettings& s) { s.setAutoInit(true); }, "AutoInit", "1",
         [](const StoredSettings& s) { return QVariant(*s.autoInit()); }},
        {[](StoredSettings& s) { s.setLanguage(2); }, "Language", "2",
         [](const StoredSettings& s) { return QVariant(*s.language()); }},
        {[](StoredSettings& s) { s.setScaleStart("-3000"); }, "Anfang", "-3000",
         [](const StoredSettings& s) { return QVariant(*s.scaleStart()); }},
        {[](StoredSettings& s) { s.setScaleEnd("3000"); }, "Ende", "3000",
         [](const StoredSettings& s) { return QVariant(*s.scaleEnd()); }},
        {[](StoredSettings& s) { s.setSpeed("50"); }, "Gesch", "50",
         [](const StoredSettings& s) { return QVariant(*s.speed()); }},
        {[](StoredSettings& s) { s.setCurrent("abc"); }, "Strom", "abc",
         [](const StoredSettings& s) { return QVariant(*s.current()); }},
        {[](StoredSettings& s) { s.setPassword(1); }, "Password", "1",
         [](const StoredSettings& s) { return QVariant(*s.password()); }},
        {[](StoredSettings& s) { s.setAccessCode(0x12345678); }, "AccessCode", "305419896",
         [](const StoredSettings& s) { return QVariant(s.accessCode()); }},
    };
    for (const auto& c : cases) {
        {
            StoredSettings settings;
            c.write(settings);
            ASSERT_TRUE(settings.flush());
        }
        Registry registry;
        ASSERT_TRUE(registry.openKey("Divers", false));
        EXPECT_EQ(registry.readString(c.name), c.stored) << c.name;
        EXPECT_EQ(c.read(StoredSettings()).toString(), c.stored) << c.name;
    }
}

TEST(StoredSettingsTest, ReadsTheServiceAccessAndTraceWindowFlags) {
    const TestHome home;
    {
        Registry registry;
        registry.openKey("Divers", true);
        registry.writeInteger("Password", 1);
        registry.writeInteger("TraceWindow", 0);
    }
    const StoredSettings settings;
    EXPECT_EQ(settings.password(), 1);
    EXPECT_EQ(settings.traceWindow(), 0);
}

TEST(StoredSettingsTest, TheDriveAccessCodeIsTheDrivesOwnUntilAnotherIsStored) {
    const TestHome home;
    EXPECT_EQ(StoredSettings().accessCode(), drive_codes::kDefaultAccessCode);
}

TEST(StoredSettingsTest, TheServicePasswordMatchesExactlyAndIsNeverStoredInTheClear) {
    const TestHome home;
    const QString settingsFile = Registry().storageLocation();
    const auto settingsText = [&settingsFile] {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The built-in password until another is set.
    for (const char* entry : {"zelk", "ZELK ", " ZELK", "ZEL", "ZELKZELK", ""}) {
        EXPECT_FALSE(StoredSettings().servicePasswordMatches(entry)) << entry;
    }
    EXPECT_TRUE(StoredSettings().servicePasswordMatches("ZELK"));

    QStringList storedForms;
    for (int round = 0; round < 2; ++round) {
        {
            StoredSettings settings;
            settings.setServicePassword(QString::fromUtf8("Kühlwasser7"));
            ASSERT_TRUE(settings.flush());
        }
        const StoredSettings settings;
        EXPECT_TRUE(settings.servicePasswordMatches(QString::fromUtf8("Kühlwasser7")));
        EXPECT_FALSE(settings.servicePasswordMatches(QString::fromUtf8("kühlwasser7")));
        EXPECT_FALSE(settings.servicePasswordMatches("ZELK"));
        const QString text = settingsText();
        EXPECT_FALSE(text.contains(QString::fromUtf8("hlwasser"), Qt::CaseInsensitive))
            << text.toStdString();
        Registry registry;
        ASSERT_TRUE(registry.openKey("Divers", false));
        storedForms << registry.readString("ServicePassword");
    }
    // A new salt each time: the same password is never stored the same way twice.
    EXPECT_NE(storedForms[0], storedForms[1]);
    EXPECT_EQ(storedForms[0].split('$').size(), 2);
    // A damaged stored form matches nothing.
    {
        Registry registry;
        registry.openKey("Divers", true);
        registry.writeString("ServicePassword", "no hash here");
    }
    EXPECT_FALSE(StoredSettings().servicePasswordMatches("no hash here"));
    EXPECT_FALSE(StoredSettings().servicePasswordMatches(""));
}

TEST(StoredSettingsTest, AConnectionNeedsAStoredIntegerBaudRate) {
    const TestHome home;
    try {
        StoredSettings().requiredBaudRate();
        ADD_FAILURE() << "no \"Divers\" key yet";
    } catch (const RegistryError& error) {
        EXPECT_STREQ(error.what(),
                     "The registry key \"Divers\" with the value \"Baudrate\" is missing");
    }
    {
        StoredSettings settings;
        settings.setLanguage(0);
    }
    EXPECT_THROW(StoredSettings().requiredBaudRate(), RegistryError);
    {
        Registry registry;
        registry.openKey("Divers", true);
        registry.writeString("Baudrate", "fast");
    }
    EXPECT_THROW(StoredSettings().requiredBaudRate(), RegistryError);
    EXPECT_THROW(StoredSettings().baudRate(), RegistryError);
    {
        StoredSettings settings;
        settings.setBaudRate(9);
    }
    EXPECT_EQ(StoredSettings().requiredBaudRate(), 9);
}

} // namespace
