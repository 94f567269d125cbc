#include "DriveCommand.h"

#include "AtomicFile.h"
#include "CliMessages.h"
#include "ConsoleDialogService.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "TProfibus.h"

#include <QDir>

#include <charconv>
#include <ostream>

namespace {

constexpr int kHighestParameter = 2047;
constexpr int kHighestIndex = 255;

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// With --json a run prints one document whatever happened: when the command printed none, the
// error that ended it and the exit status.
void PrintErrorDocument(CommandOutput& output, int status, const std::string& message) {
    if (output.json() && !output.documentPrinted()) {
        output.document(
            {{QStringLiteral("error"), ArgumentText(message)}, {QStringLiteral("status"), status}});
    }
}

int RunDriveCommand(const std::string& name, DriveCommand& command,
                    const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
    cli_message::useStoredLanguage();
    const std::string prefix = "trelvik-cli " + name + ": ";
    std::string error;
    const std::optional<DriveCommandLine> commandLine = DriveCommandLine::parse(arguments, error);
    if (!commandLine) {
        err << prefix << error << '\n' << command.usage() << '\n';
        return exit_status::kUsage;
    }
    if (commandLine->help) {
        out << command.usage() << "\n\n" << command.help() << '\n' << kConnectionOptionsHelp;
        return exit_status::kDone;
    }
    CommandOutput output(out, commandLine->json, CommandOutput::isTerminal(out));
    if (const std::optional<DriveSession::Failure> failure = command.parse(*commandLine)) {
        err << prefix << failure->message << '\n';
        if (failure->status == exit_status::kUsage) {
            err << command.usage() << '\n';
        }
        PrintErrorDocument(output, failure->status, failure->message);
        return failure->status;
    }

    ConsoleDialogService dialogs(err);
    DriveSession session(commandLine->connection, dialogs);
    DriveContext context{*commandLine, session, output, err, prefix, {}};
    const std::optional<DriveSession::Failure> notOpened =
        command.reach() == DriveCommand::Reach::Drive ? session.open() : session.openInterface();
    int status = notOpened ? context.fail(*notOpened) : command.run(context);
    session.close();
    output.endProgress();
    if (interruption::requested() && status != exit_status::kInterrupted) {
        context.report(cli_message::line(cli_message::Id::Interrupted));
        status = exit_status::kInterrupted;
    }
    if (status != exit_status::kDone) {
        PrintErrorDocument(output, status, context.lastMessage);
    }
    return status;
}

} // namespace

void DriveContext::report(const std::string& message) {
    err << prefix << message << '\n';
    lastMessage = message;
}

int DriveContext::fail(const DriveSession::Failure& failure) {
    report(failure.message);
    return failure.status;
}

void AddDriveCommand(CommandDispatcher& dispatcher, const std::string& name,
                     const std::string& summary,
                     std::function<std::unique_ptr<DriveCommand>()> make) {
    dispatcher.Add(name, summary,
                   [name, make = std::move(make)](const std::vector<std::string>& arguments,
                                                  std::ostream& out, std::ostream& err) {
                       const std::unique_ptr<DriveCommand> command = make();
                       return RunDriveCommand(name, *command, arguments, out, err);
                   });
}

DriveSession::Failure UsageFailure(const std::string& message) {
    return {exit_status::kUsage, message};
}

std::optional<DriveSession::Failure> ParseSaveOrLoad(const std::vector<std::string>& arguments,
                                                     const char* fileArgument, bool& load,
                                                     QString& path) {
    using cli_message::Id;
    for (const std::string& argument : arguments) {
        if (argument.starts_with('-') && argument.size() > 1) {
            return UsageFailure(cli_message::line(Id::UnknownOption, {ArgumentText(argument)}));
        }
    }
    if (arguments.empty()) {
        return UsageFailure(cli_message::line(Id::ArgumentMissing, {QStringLiteral("save|load")}));
    }
    if (arguments[0] != "save" && arguments[0] != "load") {
        return UsageFailure(cli_message::line(
            Id::Choice, {ArgumentText(arguments[0]), QStringLiteral("save, load")}));
    }
    if (arguments.size() < 2) {
        return UsageFailure(
            cli_message::line(Id::ArgumentMissing, {QString::fromLatin1(fileArgument)}));
    }
    if (arguments.size() > 2) {
        return UsageFailure(cli_message::line(Id::TooManyArguments, {ArgumentText(arguments[2])}));
    }
    load = arguments[0] == "load";
    path = ArgumentText(arguments[1]);
    return std::nullopt;
}

QString ParameterAddress::text() const {
    return index ? QStringLiteral("%1.%2").arg(number).arg(*index) : QString::number(number);
}

std::optional<ParameterAddress> ParameterAddress::parse(const std::string& text) {
    const std::string_view whole(text);
    const std::size_t dot = whole.find('.');
    ParameterAddress address;
    const std::optional<int> number = WholeNumber(whole.substr(0, dot));
    if (!number || *number < 1 || *number > kHighestParameter) {
        return std::nullopt;
    }
    address.number = *number;
    if (dot != std::string_view::npos) {
        address.index = WholeNumber(whole.substr(dot + 1));
        if (!address.index || *address.index < 0 || *address.index > kHighestIndex) {
            return std::nullopt;
        }
    }
    return address;
}

std::optional<std::int32_t> ParseValue(const std::string& text) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

WriteTableVariant WriteTableOf(const ConnectionSettings& connection) {
    return connection.family == TProfibus::kFamilySofting ? WriteTableVariant::Softing
                                                          : WriteTableVariant::Standard;
}

bool HasWriteRequest(int code, int pnu, WriteTableVariant variant) {
    const PkwAddress request = WriteRequestAddress(code, 0, variant);
    const int identifier = RequestIdentifier(request.PKE);
    const bool writes = identifier == 2 || identifier == 3 || identifier == 7 || identifier == 8;
    return writes && (request.PKE & 0x07FF) == pnu;
}

std::string CannotWriteMessage(const QString& path, const QString& error) {
    const QString named = QStringLiteral("Cannot write %1: ").arg(QDir::toNativeSeparators(path));
    const QString reason = error.startsWith(named) ? error.mid(named.size()) : error;
    return cli_message::line(cli_message::Id::CannotWrite, {path}) +
           (reason.isEmpty() ? std::string() : " (" + reason.toStdString() + ")");
}

std::optional<DriveSession::Failure> CheckWritable(const QString& path) {
    QString error;
    if (AtomicFile::checkWritable(path, &error)) {
        return std::nullopt;
    }
    return UsageFailure(CannotWriteMessage(path, error));
}
