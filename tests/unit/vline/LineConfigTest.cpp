#include "LineConfig.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

using namespace vline;

namespace {

LineConfig::Lookup lookupIn(const std::map<std::string, std::string>& values) {
    return [values](const char* name) -> std::optional<std::string> {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    };
}

} // namespace

TEST(LineConfigTest, DefaultsNeedNoConfiguration) {
    const LineConfig config;
    EXPECT_EQ(config.driveAddress, 3);
    EXPECT_EQ(config.identNumber, 0x0793);
    EXPECT_EQ(config.timing, TimingMode::RealTime);
}

TEST(LineConfigTest, ReadsTheEnvironmentAndKeepsDefaultsForBadValues) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::uint8_t address;
        std::uint16_t ident;
        TimingMode timing;
        const char* warningAbout; // nullptr: no warning
    };
    const Case cases[] = {
        {{}, 3, 0x0793, TimingMode::RealTime, nullptr},
        {{{"TRELVIK_VDRIVE_ADDRESS", "12"},
          {"TRELVIK_VDRIVE_IDENT", "0x1234"},
          {"TRELVIK_VLINE_TIMING", "fast"}},
         12,
         0x1234,
         TimingMode::Fast,
         nullptr},
        {{{"TRELVIK_VDRIVE_IDENT", " 4660 "}, {"TRELVIK_VLINE_TIMING", "RealTime"}},
         3,
         4660,
         TimingMode::RealTime,
         nullptr},
        {{{"TRELVIK_VDRIVE_ADDRESS", "126"}},
         3,
         0x0793,
         TimingMode::RealTime,
         "TRELVIK_VDRIVE_ADDRESS"},
        {{{"TRELVIK_VDRIVE_ADDRESS", "-1"}},
         3,
         0x0793,
         TimingMode::RealTime,
         "TRELVIK_VDRIVE_ADDRESS"},
        {{{"TRELVIK_VDRIVE_ADDRESS", "0x"}},
         3,
         0x0793,
         TimingMode::RealTime,
         "TRELVIK_VDRIVE_ADDRESS"},
        {{{"TRELVIK_VDRIVE_IDENT", "0x10000"}},
         3,
         0x0793,
         TimingMode::RealTime,
         "TRELVIK_VDRIVE_IDENT"},
        {{{"TRELVIK_VDRIVE_IDENT", "0"}}, 3, 0x0793, TimingMode::RealTime, "TRELVIK_VDRIVE_IDENT"},
        {{{"TRELVIK_VDRIVE_IDENT", "0793h"}},
         3,
         0x0793,
         TimingMode::RealTime,
         "TRELVIK_VDRIVE_IDENT"},
        {{{"TRELVIK_VLINE_TIMING", "slow"}, {"TRELVIK_VDRIVE_ADDRESS", "5"}},
         5,
         0x0793,
         TimingMode::RealTime,
         "TRELVIK_VLINE_TIMING"},
    };
    for (const Case& c : cases) {
        LineConfig config;
        std::ostringstream warnings;
        config.applyEnvironment(lookupIn(c.environment), warnings);
        EXPECT_EQ(config.driveAddress, c.address);
        EXPECT_EQ(config.identNumber, c.ident);
        EXPECT_EQ(config.timing, c.timing);
        if (c.warningAbout) {
            EXPECT_NE(warnings.str().find(c.warningAbout), std::string::npos) << warnings.str();
        } else {
            EXPECT_EQ(warnings.str(), "");
        }
    }
}

TEST(LineConfigTest, EnvironmentOverridesTheProgramSettings) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings settings(folder.filePath("trelvik.ini"), QSettings::IniFormat);
    settings.setValue("VirtualLine/DriveAddress", 7);
    settings.setValue("VirtualLine/IdentNumber", "0x0800");
    settings.setValue("VirtualLine/Timing", "fast");
    settings.setValue("VirtualLine/AnswerDelayMs", "many");

    ::setenv("TRELVIK_VDRIVE_ADDRESS", "9", 1);
    std::ostringstream warnings;
    const LineConfig config = LineConfig::load(&settings, warnings);
    ::unsetenv("TRELVIK_VDRIVE_ADDRESS");

    EXPECT_EQ(config.driveAddress, 9);
    EXPECT_EQ(config.identNumber, 0x0800);
    EXPECT_EQ(config.timing, TimingMode::Fast);
    EXPECT_EQ(config.answerDelayMs, LineConfig{}.answerDelayMs);
    EXPECT_NE(warnings.str().find("AnswerDelayMs"), std::string::npos) << warnings.str();
}

// The drive answers in the cycle after a request unless a delay in milliseconds is set.
TEST(LineConfigTest, TheAnswerDelayIsInMillisecondsAndNoneByDefault) {
    EXPECT_EQ(LineConfig{}.answerDelayMs, 0u);
    const struct {
        const char* text;
        std::optional<unsigned> milliseconds;
    } cases[] = {{"0", 0u},
                 {"150", 150u},
                 {"0x10", 16u},
                 {"60000", 60000u},
                 {"60001", std::nullopt},
                 {"2.5", std::nullopt},
                 {"-1", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(LineConfig::parseAnswerDelay(c.text), c.milliseconds) << c.text;
    }
    LineConfig config;
    std::ostringstream warnings;
    config.applyEnvironment(lookupIn({{"TRELVIK_VDRIVE_ANSWER_DELAY", "40"}}), warnings);
    EXPECT_EQ(config.answerDelayMs, 40u);
    EXPECT_EQ(warnings.str(), "");
}
