#pragma once

#include "CommandDispatcher.h"
#include "CommandOutput.h"
#include "DriveCommandLine.h"
#include "DriveSession.h"
#include "ParameterAddressing.h"

#include <QString>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a drive command works with once its connection stands.
struct DriveContext {
    const DriveCommandLine& commandLine;
    DriveSession& session;
    CommandOutput& output;
    std::ostream& err;
    // "trelvik-cli COMMAND: ", before every message.
    std::string prefix;
    // The last message reported, for the JSON document of a run that ends without one.
    std::string lastMessage;

    // Writes the message for the user, "trelvik-cli COMMAND: message", to the error stream.
    void report(const std::string& message);
    // Reports the failure and gives its exit status.
    int fail(const DriveSession::Failure& failure);
};

// One command that talks to the drive. The dispatcher makes a new one for every run: the common
// options are taken off, the command reads the rest (before anything reaches the bus, so a wrong
// argument or file never opens the connection), the session opens, the command runs, and the
// session closes whatever happened.
class DriveCommand {
public:
    enum class Reach {
        // The interface and the drive at the address.
        Drive,
        // The interface alone (a scan of the bus).
        Interface,
    };

    virtual ~DriveCommand() = default;

    // "Usage: ..." line, the description with an example, without the common options.
    virtual std::string usage() const = 0;
    virtual std::string help() const = 0;
    virtual Reach reach() const { return Reach::Drive; }
    // The command's own arguments (commandLine.arguments). A failure names the wrong one: exit
    // status 2 (a wrong command line or a file that cannot be used) with its message.
    virtual std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) = 0;
    virtual int run(DriveContext& context) = 0;
};

// Adds the command under its name; make builds a fresh command for every run.
void AddDriveCommand(CommandDispatcher& dispatcher, const std::string& name,
                     const std::string& summary,
                     std::function<std::unique_ptr<DriveCommand>()> make);

// A failure of the command line: exit status 2 with the message.
DriveSession::Failure UsageFailure(const std::string& message);

// The arguments "save FILE" or "load FILE" without options: whether it is a load and the file's
// path, or the failure naming the wrong argument. fileArgument names the file in messages.
std::optional<DriveSession::Failure> ParseSaveOrLoad(const std::vector<std::string>& arguments,
                                                     const char* fileArgument, bool& load,
                                                     QString& path);

// "P" or "P.IND": a parameter number 1 to 2047 and an optional subindex 0 to 255.
struct ParameterAddress {
    int number = 0;
    std::optional<int> index;

    QString text() const;
    static std::optional<ParameterAddress> parse(const std::string& text);
};

// A decimal integer that fits 32 bits, with an optional sign.
std::optional<std::int32_t> ParseValue(const std::string& text);

// The write table of the interface family the connection uses.
WriteTableVariant WriteTableOf(const ConnectionSettings& connection);
// Whether the write table sends code as a write request to parameter pnu. Any other code would go
// out as some other request, or as none, and never be answered.
bool HasWriteRequest(int code, int pnu, WriteTableVariant variant);

// "FILE: cannot be written (reason)" from the error of a failed save, which may name the file
// itself ("Cannot write FILE: reason").
std::string CannotWriteMessage(const QString& path, const QString& error);
// Exit status 2 with that message when no file could be written at path: checked before the
// work whose result goes there, so a recording or a long read is not lost at the end.
std::optional<DriveSession::Failure> CheckWritable(const QString& path);
