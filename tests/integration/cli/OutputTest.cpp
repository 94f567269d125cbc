#include "CliTestSupport.h"

#include "FileSizeLimit.h"

#include <cstdlib>
#include <streambuf>

namespace {

namespace fs = std::filesystem;

using Output = CliFileTest;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A standard output on a full disk: every write fails.
class FullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Output that does not reach standard output is a failure with a message, whatever the command,
// its help and its JSON included; a command that failed already keeps its own status.
TEST_F(Output, AnOutputThatCannotBeWrittenEndsWithStatus1AndAMessage) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 1},
        {{"read", "--help"}, 1},
        {{"read", "40"}, 1},
        {{"read", "40", "--json"}, 1},
        {{"params", "save", path("a.kvd"), "--json"}, 1},
        {{"read", "40", "--json", "--address", "7"}, 3},
    };
    for (const Case& c : cases) {
        FullBuffer full;
        std::ostream out(&full);
        std::ostringstream err;
        const int status = TrelvikCliCommands().Run(c.arguments, out, err);
        EXPECT_EQ(status, c.status) << c.arguments[0] << ' ' << c.arguments[1 % c.arguments.size()];
        const std::string message = "trelvik-cli: standard output could not be written\n";
        ASSERT_GE(err.str().size(), message.size()) << err.str();
        EXPECT_EQ(err.str().substr(err.str().size() - message.size()), message);
    }
}

// The program itself with its standard output on a full device: the reason is named.
TEST_F(Output, TheProgramOnAFullDeviceNamesTheReason) {
    for (const std::string arguments : {"--help", "read 40 --json", "simulate --help"}) {
        const std::string command = "./trelvik-cli " + arguments + " >/dev/full 2>" + path("err");
        const int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1) << arguments;
        EXPECT_EQ(ReadAll(path("err")),
                  "trelvik-cli: standard output could not be written (No space left on device)\n")
            << arguments;
    }
}

// With --json a run that ends without a result still prints one document: the error and the
// status.
TEST_F(Output, JsonFailuresPrintOneDocumentWithTheError) {
    const CliRun noDrive = RunCli({"read", "40", "--json", "--address", "7"});
    EXPECT_EQ(noDrive.status, 3);
    EXPECT_EQ(noDrive.json(),
              (QJsonObject{{"error", "no slave found at address 7"}, {"status", 3}}));

    interruption::request();
    const CliRun interrupted = RunCli({"params", "save", path("a.kvd"), "--json"});
    EXPECT_EQ(interrupted.status, 130);
    EXPECT_EQ(
        interrupted.json(),
        (QJsonObject{{"error", "interrupted; the drive's start bit is cleared"}, {"status", 130}}));
}

// A save that cannot be completed leaves the old file byte for byte and names the reason.
class FailedSave : public CliFileTest {
protected:
    void check(const std::vector<std::string>& arguments, const std::string& file) {
        const std::string old = "old contents\r\n";
        write(fs::path(file).filename().string(), old);
        CliRun run{};
        {
            const FileSizeLimit limit(64);
            run = RunCli(arguments);
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "trelvik-cli " + arguments[0] + ": " + file +
                               ": cannot be written (File too large)\n");
        EXPECT_EQ(ReadAll(file), old);
        EXPECT_EQ(run.out, "");
    }
};

TEST_F(FailedSave, TraceKeepsTheOldFile) {
    check({"trace", "--seconds", "0.3", "-o", path("t.txt")}, path("t.txt"));
}

TEST_F(FailedSave, ParamsSaveKeepsTheOldFile) {
    check({"params", "save", path("p.kvd")}, path("p.kvd"));
}

// The target is checked before the work: a folder or a place without room for a file ends the
// command before anything reaches the bus.
TEST_F(Output, AnUnwritableTargetEndsTheCommandBeforeTheWork) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"trace", "--seconds", "30", "-o", dir.string()},
         "trelvik-cli trace: " + dir.string() + ": cannot be written (it is a folder)\n"},
        {{"params", "save", "/proc/x.kvd"},
         "trelvik-cli params: /proc/x.kvd: cannot be written (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message);
    }
    EXPECT_EQ(recorder->exchangeCount(), 0u);
}

} // namespace
