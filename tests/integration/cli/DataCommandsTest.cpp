#include "CliTestSupport.h"

#include "FileSizeLimit.h"
#include "LookupText.h"

#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPasswordVariable = "TRELVIK_SERVICE_PASSWORD";
// The program's service password until another is set.
constexpr const char* kServicePassword = "ZELK";

// The motor parameters in file order, with values inside the drive's ranges that differ from
// the drive's defaults.
const std::vector<std::pair<std::string, int>> kMotorEntries = {
    {"_pole_pairs", 542},   {"_Ka", 543},          {"_uref_start", 544},  {"_Kp_crt", 545},
    {"_sh_P_crt", 546},     {"_Ki_crt", 547},      {"_sh_I_crt", 548},    {"_sat_out_crtd", 549},
    {"_sat_out_crtq", 550}, {"_Kp_spd", 551},      {"_sh_P_spd", 552},    {"_Ki_spd", 553},
    {"_sh_I_spd", 554},     {"_sat_out_spd", 555}, {"_sat_int_spd", 556}, {"_Kd_pos", 557},
    {"_sh_D_pos", 559},     {"_Kp_pos", 561},      {"_sh_P_pos", 563},    {"_Ki_pos", 565},
    {"_sh_I_pos", 567},     {"_sat_out_pos", 569}, {"_sat_int_pos", 571}, {"_Kdf_pos", 573},
    {"_k_nut", 575},        {"_a_nut", 576},       {"K1", 651},           {"FET_prot_PT", 657},
    {"Cal_spd", 660},       {"max_temp", 652},     {"pos_tol", 654},      {"spd_tol", 655},
    {"MTTol", 646},
};

int ChangedMotorValue(std::size_t position) {
    const std::string& name = kMotorEntries[position].first;
    if (name == "_pole_pairs") {
        return 7;
    }
    if (name == "max_temp") {
        return 90;
    }
    // The shifts take -15 to 15.
    if (name.starts_with("_sh_")) {
        return -1 - static_cast<int>(position % 10);
    }
    return 3 + static_cast<int>(position);
}

// key=value of every entry of the file.
std::map<std::string, std::string> Entries(const fs::path& path) {
    std::map<std::string, std::string> entries;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            entries[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return entries;
}

class DataFiles : public CliFileTest {
protected:
    void SetUp() override {
        CliFileTest::SetUp();
        setenv(kPasswordVariable, kServicePassword, 1);
    }
    void TearDown() override {
        unsetenv(kPasswordVariable);
        CliFileTest::TearDown();
    }

    // A block table with a different value in every cell.
    static std::string BlockTable() {
        std::ostringstream text;
        text << "[RefValue]\r\n";
        for (int row = 2; row <= 21; ++row) {
            text << row << "/0=" << row - 1 << "\r\n";
            for (int column = 1; column <= 7; ++column) {
                text << row << '/' << column << '=' << row * 100 + column << "\r\n";
            }
        }
        return text.str();
    }

    static std::string MotorFile() {
        std::ostringstream text;
        text << "[MotValue]\r\n";
        for (std::size_t i = 0; i < kMotorEntries.size(); ++i) {
            text << kMotorEntries[i].first << '=' << ChangedMotorValue(i) << "\r\n";
        }
        return text.str();
    }
};

// Loaded into the drive and saved back from it: the drive holds the file's values and the saved
// file has every cell as it was.
TEST_F(DataFiles, ABlockTableLoadedAndSavedAgainIsTheSame) {
    write("in.ref", BlockTable());
    const CliRun load = RunCli({"blocks", "load", path("in.ref")});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, "20 blocks written to the drive from " + path("in.ref") + "\n");
    // The last block written is still selected on the drive.
    for (int column = 1; column <= 7; ++column) {
        EXPECT_EQ(DriveValue(20, static_cast<std::uint16_t>(column + 1)), 2100 + column);
    }
    EXPECT_EQ(recorder->writeRequestsFor(20).size() >= 20u * 8u, true);

    const CliRun save = RunCli({"blocks", "save", path("out.ref"), "--json"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.json().value(QStringLiteral("blocks")).toInt(), 20);
    EXPECT_EQ(Entries(dir / "out.ref"), Entries(dir / "in.ref"));
    EXPECT_EQ(Entries(dir / "out.ref").size(), 160u);
}

// A drive that answers nothing on the block table: the save ends as no connection, naming the
// block selection that went first unanswered, and no file is written.
TEST_F(DataFiles, AnUnansweredBlockReadEndsTheSaveWithoutAFile) {
    const auto drive = ScriptedDrive::Install([](int parameter, std::span<std::uint8_t> inputs) {
        if (parameter == 20) {
            std::fill(inputs.begin(), inputs.begin() + 8, std::uint8_t{0});
        }
    });
    const CliRun run = RunCli({"blocks", "save", path("out.ref")});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("trelvik-cli blocks: parameter 20.1: the drive did not answer\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir / "out.ref"));
}

// Ctrl+C in the middle of a load ends it after the cell being written.
TEST_F(DataFiles, CtrlCStopsABlockLoadAfterTheCurrentCell) {
    write("in.ref", BlockTable());
    const auto drive = ScriptedDrive::Install([](int parameter, std::span<std::uint8_t>) {
        if (parameter == 20) {
            interruption::request();
        }
    });
    const CliRun run = RunCli({"blocks", "load", path("in.ref")});
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "trelvik-cli blocks: interrupted; the drive's start bit is cleared\n");
    // Nothing beyond block 1's selection and the cell under way when Ctrl+C came.
    const std::vector<ExchangeRecorder::Exchange> writes = drive->writeRequestsFor(20);
    ASSERT_FALSE(writes.empty());
    for (const ExchangeRecorder::Exchange& request : writes) {
        EXPECT_TRUE(request.value == 1 || request.value == 201) << request.value;
    }
}

// A save that cannot be written leaves the old file byte for byte and says why; a folder that
// is not there is found before a block is read.
TEST_F(DataFiles, ABlockSaveThatCannotBeWrittenKeepsTheOldFile) {
    const std::string old = "[RefValue]\r\n2/0=1\r\n";
    write("out.ref", old);
    const CliRun run = [this] {
        const FileSizeLimit limit(100);
        return RunCli({"blocks", "save", path("out.ref")});
    }();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "trelvik-cli blocks: " + path("out.ref") +
                           ": cannot be written (Cannot write " + path("out.ref") +
                           ": File too large)\n");
    EXPECT_EQ(run.out, "");
    std::ifstream in(dir / "out.ref", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    const std::size_t exchanges = recorder->exchangeCount();
    const std::string absent = path("absent/out.ref");
    const CliRun early = RunCli({"blocks", "save", absent});
    EXPECT_EQ(early.status, 2);
    EXPECT_EQ(early.err.substr(0, early.err.find('\n') + 1),
              "trelvik-cli blocks: " + absent + ": cannot be written (Cannot write " + absent +
                  ": No such file or directory)\n");
    EXPECT_EQ(recorder->exchangeCount(), exchanges);
}

TEST_F(DataFiles, BadBlockFilesAreNamedWithTheirLineAndNothingIsSent) {
    std::string notInteger = BlockTable();
    notInteger.replace(notInteger.find("5/3=503"), 7, "5/3=5x3");
    std::string missing = BlockTable();
    missing.erase(missing.find("21/7=2107"), 9);
    std::string empty = BlockTable();
    empty.replace(empty.find("2/1=201"), 7, "2/1=");
    const struct {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"value.ref", notInteger, ":29: \"5x3\" for 5/3 is not an integer"},
        {"empty.ref", empty, ":3: \"\" for 2/1 is not an integer"},
        {"missing.ref", missing, ": the key \"21/7\" is missing"},
        {"section.ref", "[Other]\r\n2/0=1\r\n", ": no section [RefValue]"},
    };
    for (const auto& c : cases) {
        write(c.name, c.text);
        const CliRun run = RunCli({"blocks", "load", path(c.name)});
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                  "trelvik-cli blocks: " + path(c.name) + c.message + "\n");
    }
    const CliRun absent = RunCli({"blocks", "load", path("absent.ref")});
    EXPECT_EQ(absent.status, 2);
    EXPECT_EQ(absent.err.substr(0, absent.err.find('\n') + 1),
              "trelvik-cli blocks: " + path("absent.ref") + ": cannot be read\n");
    EXPECT_EQ(recorder->exchangeCount(), 0u);
}

// With the program set to German, the block, motor and motion commands answer in German: what
// they did on the standard output, a wrong file or argument on the error output.
TEST_F(DataFiles, BlockMotorAndMotionMessagesFollowTheStoredGermanLanguage) {
    StoredSettings settings;
    settings.setLanguage(1);
    settings.flush();
    write("in.mot", MotorFile());
    write("section.ref", "[Other]\r\n2/0=1\r\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{"blocks", "save", path("out.ref")},
         0,
         "20 Blöcke aus dem Antrieb in " + path("out.ref") + " gespeichert\n"},
        {{"blocks", "load", path("section.ref")},
         2,
         "trelvik-cli blocks: " + path("section.ref") + ": kein Abschnitt [RefValue]\n"},
        {{"motor", "load", path("in.mot")},
         0,
         "33 Motorparameter aus " + path("in.mot") + " in den Antrieb geschrieben\n"},
        {{"run-block", "21"},
         2,
         "trelvik-cli run-block: \"21\" ist nicht erlaubt, erwartet einen Block 1 bis 20\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.message;
        const std::string& stream = c.status == 0 ? run.out : run.err;
        EXPECT_EQ(stream.substr(0, stream.find('\n') + 1), c.message);
    }
}

TEST_F(DataFiles, MotorParametersLoadedReachTheDriveAndSaveBackTheSame) {
    write("in.mot", MotorFile());
    const CliRun load = RunCli({"motor", "load", path("in.mot")});
    ASSERT_EQ(load.status, 0) << load.err;
    EXPECT_EQ(load.out, "33 motor parameters written to the drive from " + path("in.mot") + "\n");
    for (std::size_t i = 0; i < kMotorEntries.size(); ++i) {
        EXPECT_EQ(DriveValue(300, static_cast<std::uint16_t>(kMotorEntries[i].second)),
                  ChangedMotorValue(i))
            << kMotorEntries[i].first;
    }
    // The drive was unlocked with the stored access code before the set.
    const auto unlock = recorder->writeRequestsFor(920);
    ASSERT_EQ(unlock.size(), 1u);
    EXPECT_EQ(unlock[0].value, StoredSettings().accessCode());

    const CliRun save = RunCli({"motor", "save", path("out.mot"), "--json"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.json().value(QStringLiteral("parameters")).toInt(), 33);
    EXPECT_EQ(Entries(dir / "out.mot"), Entries(dir / "in.mot"));
}

// A wrong password ends both directions before the bus or the file is touched.
TEST_F(DataFiles, AWrongServicePasswordIsRefusedWithNothingWritten) {
    write("in.mot", MotorFile());
    setenv(kPasswordVariable, "zelk", 1);
    const std::string refused =
        "trelvik-cli motor: " +
        LookupText(0, QStringLiteral("falsePass")).simplified().toStdString() + "\n";
    const CliRun load = RunCli({"motor", "load", path("in.mot")});
    EXPECT_EQ(load.status, 2);
    EXPECT_EQ(load.err.substr(0, load.err.find('\n') + 1), refused);
    const CliRun save = RunCli({"motor", "save", path("out.mot")});
    EXPECT_EQ(save.status, 2);
    EXPECT_EQ(save.err.substr(0, save.err.find('\n') + 1), refused);
    EXPECT_FALSE(fs::exists(dir / "out.mot"));
    EXPECT_EQ(recorder->exchangeCount(), 0u);
    EXPECT_EQ(DriveValue(300, 542), 4) << "the drive's pole pairs are as they were";
}

TEST_F(DataFiles, WithoutTheVariableAndWithoutATerminalThePasswordIsMissing) {
    if (isatty(STDIN_FILENO)) {
        GTEST_SKIP() << "standard input is a terminal: the password would be asked for";
    }
    unsetenv(kPasswordVariable);
    const CliRun run = RunCli({"motor", "save", path("out.mot")});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "trelvik-cli motor: the service password is needed: set TRELVIK_SERVICE_PASSWORD "
              "or run on a terminal\n");
    EXPECT_FALSE(fs::exists(dir / "out.mot"));
    EXPECT_EQ(recorder->exchangeCount(), 0u);
}

TEST_F(DataFiles, BadMotorFilesAreNamedWithTheirLineAndNothingIsSent) {
    std::string notInteger = MotorFile();
    notInteger.replace(notInteger.find("_Kp_spd=12"), 10, "_Kp_spd=1,2");
    std::string missing = MotorFile();
    missing.erase(missing.find("MTTol=35"), 8);
    const struct {
        std::string name;
        std::string text;
        std::string message;
    } cases[] = {
        {"value.mot", notInteger, ":11: \"1,2\" for _Kp_spd is not an integer"},
        {"missing.mot", missing, ": the key \"MTTol\" is missing"},
        {"section.mot", "[RefValue]\r\n2/0=1\r\n", ": no section [MotValue]"},
    };
    for (const auto& c : cases) {
        write(c.name, c.text);
        const CliRun run = RunCli({"motor", "load", path(c.name)});
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
                  "trelvik-cli motor: " + path(c.name) + c.message + "\n");
    }
    EXPECT_EQ(recorder->exchangeCount(), 0u);
}

} // namespace
