#include "CliTestSupport.h"

#include "ControlWord.h"
#include "ParameterFile.h"

#include <QJsonArray>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

class Params : public CliFileTest {
protected:
    // The differences of a compare, row number to file and drive value.
    static std::map<int, std::pair<int, int>> Differences(const CliRun& run) {
        std::map<int, std::pair<int, int>> rows;
        for (const QJsonValue& row : run.json().value(QStringLiteral("differences")).toArray()) {
            const QJsonObject object = row.toObject();
            rows[object.value(QStringLiteral("parameter")).toInt()] = {
                object.value(QStringLiteral("file")).toInt(),
                object.value(QStringLiteral("drive")).toInt()};
        }
        return rows;
    }
};

// The round trip of a production line: keep the set, find what changed, write back only that,
// and verify.
TEST_F(Params, SavedSetIsComparedAndOnlyTheDifferencesAreWrittenBack) {
    ASSERT_EQ(RunCli({"write", "6=-20000", "7=30000", "17.1=700"}).status, 0);
    const std::string file = path("axis.kvd");
    const CliRun saved = RunCli({"params", "save", file});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
    const std::optional<parameter_file::Values> stored =
        parameter_file::load(QString::fromStdString(file), nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at(6), -20000);
    EXPECT_EQ(stored->at(7), 30000);
    EXPECT_EQ(stored->at(1701), 700);
    EXPECT_EQ(saved.out, std::to_string(stored->size()) + " parameters saved to " + file + "\n");

    ASSERT_EQ(RunCli({"write", "6=-100", "7=200", "17.1=300"}).status, 0);

    const CliRun table = RunCli({"params", "load", file, "--compare"});
    EXPECT_EQ(table.status, 1) << table.err;
    EXPECT_EQ(table.out, "parameter  file    drive  access  name\n"
                         "6          -20000  -100           Lower software limit switch\n"
                         "7          30000   200            Upper software limit switch\n"
                         "1701       700     300            Proportional gain\n"
                         "3 parameters differ\n");
    const CliRun compared = RunCli({"params", "load", file, "--compare", "--json"});
    EXPECT_EQ(compared.status, 1);
    EXPECT_EQ(Differences(compared),
              (std::map<int, std::pair<int, int>>{
                  {6, {-20000, -100}}, {7, {30000, 200}}, {1701, {700, 300}}}));

    recorder->clear();
    const CliRun loaded = RunCli({"params", "load", file, "--only-different"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(recorder->writtenParameters(), (std::set<int>{6, 7, 17}));
    EXPECT_EQ(DriveValue(6), -20000);
    EXPECT_EQ(DriveValue(7), 30000);
    EXPECT_EQ(DriveValue(17, 1), 700);
    EXPECT_NE(loaded.out.find("3 parameters written\n"), std::string::npos) << loaded.out;

    const CliRun again = RunCli({"params", "load", file, "--compare"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "the drive holds the file's values\n");
}

// A file just saved loads back: the row no write request reaches (21) is left out with a note,
// not sent, and the load succeeds.
TEST_F(Params, ASavedFileLoadsBackAndTheRowNoRequestWritesIsNamed) {
    const std::string file = path("axis.kvd");
    ASSERT_EQ(RunCli({"params", "save", file}).status, 0);
    recorder->clear();
    const CliRun loaded = RunCli({"params", "load", file, "--json"});
    EXPECT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.err,
              "trelvik-cli params: not written, the interface has no write request for them: 21\n");
    EXPECT_EQ(loaded.json().value(QStringLiteral("skipped")).toArray(), (QJsonArray{21}));
    EXPECT_EQ(loaded.json().value(QStringLiteral("failed")).toArray(), QJsonArray());
    EXPECT_TRUE(recorder->requestsFor(21).empty());
}

// A compare looks at every row of the file: a write-protected or read-only row that differs is
// listed as such, and a protected one makes the drive differ from the file.
TEST_F(Params, ACompareReportsProtectedAndReadOnlyRowsThatDiffer) {
    const std::int32_t motorType = DriveValue(200);
    const std::string protectedRow =
        write("motor.kvd", "[Parameter]\n6=" + std::to_string(DriveValue(6)) +
                               "\n200=" + std::to_string(motorType + 1) + "\n40=123456\n");
    const CliRun run = RunCli({"params", "load", protectedRow, "--compare"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "parameter  file    drive  access           name\n"
                       "40         123456  0      read-only        Actual absolute position (ro)\n"
                       "200        " +
                           std::to_string(motorType + 1) + "     " + std::to_string(motorType) +
                           "    write-protected  Motor type (wp)\n"
                           "1 parameters differ\n");

    const std::string readOnlyRow = write("position.kvd", "[Parameter]\n40=123456\n");
    const CliRun measured = RunCli({"params", "load", readOnlyRow, "--compare", "--json"});
    EXPECT_EQ(measured.status, 0) << measured.err;
    EXPECT_EQ(Differences(measured), (std::map<int, std::pair<int, int>>{{40, {123456, 0}}}));
    EXPECT_EQ(measured.json()["differences"][0]["access"].toString(), QStringLiteral("readOnly"));
    const CliRun people = RunCli({"params", "load", readOnlyRow, "--compare"});
    EXPECT_EQ(people.out.substr(people.out.rfind('\n', people.out.size() - 2) + 1),
              "the drive holds the file's settings; 1 read-only values differ\n");
}

// A plain load writes every writable value of the file, and nothing the file does not hold.
TEST_F(Params, LoadWritesTheFilesValues) {
    const std::string file = write("two.kvd", "[Parameter]\n6=-4000\n1702=12\n");
    const CliRun run = RunCli({"params", "load", file, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json().value(QStringLiteral("written")).toArray(), (QJsonArray{6, 1702}));
    EXPECT_EQ(recorder->writtenParameters(), (std::set<int>{6, 17}));
    EXPECT_EQ(DriveValue(6), -4000);
    EXPECT_EQ(DriveValue(17, 2), 12);
}

// Wrong command lines and files end with status 2 before the bus is opened, and the message
// names the argument or the line.
TEST_F(Params, BadArgumentsAndFilesAreNamedAndNothingIsSent) {
    const std::string notNumber = write("bad.kvd", "[Parameter]\n6=-4000\n7=abc\n");
    const std::string noSection = write("empty.kvd", "[Other]\n6=1\n");
    const std::string text = write("set.txt", "[Parameter]\n6=1\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"params"}, "trelvik-cli params: save|load is missing\n"},
        {{"params", "copy", "a.kvd"},
         "trelvik-cli params: \"copy\" is not allowed, expected save|load\n"},
        {{"params", "load"}, "trelvik-cli params: FILE.kvd is missing\n"},
        {{"params", "load", "a.kvd", "b.kvd"},
         "trelvik-cli params: \"b.kvd\" is one argument too many\n"},
        {{"params", "load", notNumber, "--compare", "--only-different"},
         "trelvik-cli params: --compare and --only-different exclude each other\n"},
        {{"params", "save", path("a.kvd"), "--compare"},
         "trelvik-cli params: --compare only goes with params load\n"},
        {{"params", "load", text},
         "trelvik-cli params: " + text + ": a parameter file ends in .kvd\n"},
        {{"params", "load", path("missing.kvd")},
         "trelvik-cli params: " + path("missing.kvd") + ": "},
        {{"params", "load", notNumber},
         "trelvik-cli params: " + notNumber + ": '7=abc' is not a parameter value\n"},
        {{"params", "load", noSection},
         "trelvik-cli params: " + noSection + ": no section [Parameter]\n"},
        {{"params", "save", path("no/such/folder/a.kvd")},
         "trelvik-cli params: " + path("no/such/folder/a.kvd") +
             ": cannot be written (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(recorder->exchangeCount(), 0u);
}

TEST_F(Params, NoConnectionEndsWithStatus3AndNoFile) {
    const CliRun run = RunCli({"params", "save", path("a.kvd"), "--address", "9"});
    EXPECT_EQ(run.status, 3);
    EXPECT_FALSE(fs::exists(dir / "a.kvd"));
}

// Ctrl+C during a transfer stops it between two parameters: no file, status 130, and the drive
// is left with the start bit cleared.
TEST_F(Params, CtrlCStopsASaveBetweenTwoParameters) {
    const auto drive = ScriptedDrive::Install([](int parameter, std::span<std::uint8_t>) {
        if (parameter == 17) {
            interruption::request();
        }
    });
    const CliRun run = RunCli({"params", "save", path("a.kvd")});
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "trelvik-cli params: interrupted; the drive's start bit is cleared\n");
    EXPECT_FALSE(fs::exists(dir / "a.kvd"));
    const std::vector<ExchangeRecorder::Exchange> requests = drive->requestsFor(17);
    ASSERT_FALSE(requests.empty());
    for (const ExchangeRecorder::Exchange& request : requests) {
        EXPECT_EQ(request.ind, 0x0100) << "only the element being read when Ctrl+C came";
    }
    EXPECT_TRUE(drive->requestsFor(18).empty());
    EXPECT_EQ(drive->lastWord(1), control_word::kConnected & ~control_word::kEnableOperation);
}

} // namespace
