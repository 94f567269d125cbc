#include "Registry.h"
#include "DriveCodes.h"
#include "RegistryError.h"
#include "StoredSettings.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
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
