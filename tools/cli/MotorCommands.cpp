/*
 * Registers the "motor" drive command, which copies the drive's motor-parameter set between the
 * drive and a .mot file. parse works out the direction and the path. For a load it reads and
 * checks the file's texts into texts_ before any connection; for a save it checks that the path
 * can be written. The service password is checked last. run then works through a WatchedLink: a
 * load writes the access code before any value, and a save reads every value before it writes the
 * file. Every failure goes through failed, which puts an interruption ahead of the first failure
 * the link recorded.
 */
#include "MotorCommands.h"

#include "CliMessages.h"
#include "DataFiles.h"
#include "DriveCommand.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "MotorParameterFile.h"
#include "MotorParameterSet.h"
#include "MotorParameterTable.h"
#include "ServicePassword.h"
#include "StoredSettings.h"
#include "Texts.h"
#include "WatchedLink.h"

#include <QJsonObject>

#include <iostream>

namespace {

using cli_message::Id;

class MotorCommand : public DriveCommand {
public:
    // The table is filled at construction, before parse hands it to the file loader and run hands
    // it to Read or Write.
    MotorCommand() { table_.fill(); }

    std::string usage() const override {
        return "Usage: trelvik-cli motor save|load FILE.mot [--json] [connection options]";
    }
    std::string help() const override {
        return R"(save reads the drive's 33 motor and controller parameters (parameter 300) into a
motor-parameter file; load checks the whole file first (every key present and an
integer, a bad value named with its line), unlocks the drive with the access code
and writes the set, as the "Motorparameter" tab's Read, Save, Open and Write do.

Both need the service password. It is taken from the environment variable
TRELVIK_SERVICE_PASSWORD, or asked for on the terminal without echo; it is never
a command-line argument. A wrong password ends the command before the drive or
the file is touched.

Example:
  trelvik-cli motor load motor563.mot
  (asks for the password; a script reads it first:
   stty -echo; read -r TRELVIK_SERVICE_PASSWORD; stty echo
   export TRELVIK_SERVICE_PASSWORD)

Exit status: 0 done, 1 the drive refused a value, 2 wrong arguments, a bad or
unwritable file, no or a wrong service password, 3 no connection or no answer.
)";
    }

    // The password is asked for only after the arguments and the file have passed their checks, so
    // a bad argument or file is reported without a prompt.
    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        if (std::optional<DriveSession::Failure> failure =
                ParseSaveOrLoad(commandLine.arguments, "FILE.mot", load_, path_)) {
            return failure;
        }
        if (load_) {
            if (const std::optional<data_files::Problem> problem =
                    data_files::LoadMotorTexts(path_, table_, texts_)) {
                return UsageFailure(data_files::Describe(*problem, path_).toStdString());
            }
        } else if (std::optional<DriveSession::Failure> failure = CheckWritable(path_)) {
            return failure;
        }
        return checkPassword();
    }

    int run(DriveContext& context) override {
        WatchedLink link(context.session.link());
        // Read and Write count positions from zero, so one is added: position 0 shows as 1 of
        // kEntryCount, and the last entry shows as kEntryCount of kEntryCount.
        const auto progress = [&context](int position) {
            context.output.progress(position + 1, MotorParameterTable::kEntryCount,
                                    cli_message::text(Id::ProgressMotorParameters));
        };
        if (load_) {
            // The stored access code goes out before any parameter. If the link records a failure
            // here, the progress line is closed and the command ends without writing any value.
            MotorParameterSet::WriteAccessCode(link, StoredSettings().accessCode(), false);
            if (link.firstFailure()) {
                context.output.endProgress();
                return failed(context, link);
            }
            MotorParameterSet::Write(link, table_, texts_, progress);
        } else {
            // Read gives one optional per table entry. A missing value becomes an empty text, so
            // texts_ keeps the same positions as table_.
            const std::vector<std::optional<std::int32_t>> values =
                MotorParameterSet::Read(link, table_, progress);
            for (const std::optional<std::int32_t>& value : values) {
                texts_.push_back(value ? QString::number(*value) : QString());
            }
        }
        context.output.endProgress();
        // For a save this check comes before Save, so an interrupted or failed read never produces
        // a file.
        if (interruption::requested() || link.firstFailure()) {
            return failed(context, link);
        }
        if (!load_) {
            const MotorParameterFile::SaveOutcome saved =
                MotorParameterFile::Save(path_, table_, texts_);
            if (!saved.saved) {
                // A file that cannot be written counts as a usage failure (status 2), even though
                // the drive was read.
                return context.fail(UsageFailure(CannotWriteMessage(path_, saved.error)));
            }
        }
        // The "parameters" count is always kEntryCount, not the number of values the drive
        // actually returned.
        if (context.output.json()) {
            context.output.document(
                {{QStringLiteral("file"), path_},
                 {QStringLiteral("parameters"), MotorParameterTable::kEntryCount},
                 {QStringLiteral("direction"),
                  load_ ? QStringLiteral("load") : QStringLiteral("save")}});
        } else {
            const QString count = QString::number(MotorParameterTable::kEntryCount);
            context.output.line(load_
                                    ? cli_message::text(Id::MotorParametersWritten, {count, path_})
                                    : cli_message::text(Id::MotorParametersRead, {count, path_}));
        }
        return exit_status::kDone;
    }

private:
    // Obtain returns no value both when no password is given and when the prompt is interrupted.
    // The interruption is tested first so that Ctrl+C ends with the interrupted status rather than
    // "password needed".
    static std::optional<DriveSession::Failure> checkPassword() {
        const std::optional<QString> entry = service_password::Obtain(std::cerr);
        if (!entry && interruption::requested()) {
            return DriveSession::Failure{exit_status::kInterrupted,
                                         cli_message::line(Id::Interrupted)};
        }
        if (!entry) {
            return UsageFailure(cli_message::line(
                Id::PasswordNeeded, {QString::fromLatin1(service_password::kVariable)}));
        }
        // The entry is compared with the password kept in the stored settings. The "falsePass"
        // text is simplified to fold its whitespace onto one line.
        if (!StoredSettings().servicePasswordMatches(*entry)) {
            return UsageFailure(Texts::text("falsePass").simplified().toStdString());
        }
        return std::nullopt;
    }

    // Unless an interruption was requested, the link must hold a first failure, because it is
    // dereferenced without a check.
    static int failed(DriveContext& context, const WatchedLink& link) {
        if (interruption::requested()) {
            return context.fail({exit_status::kInterrupted, cli_message::line(Id::Interrupted)});
        }
        return context.fail(
            context.session.failureOf(link.firstFailure()->result, link.firstFailure()->parameter));
    }

    MotorParameterTable table_;
    bool load_ = false;
    QString path_;
    std::vector<QString> texts_;
};

} // namespace

// The factory makes a new MotorCommand each time it is called, so load_, path_ and texts_ start
// empty.
void AddMotorCommands(CommandDispatcher& dispatcher) {
    AddDriveCommand(dispatcher, "motor", "save or load the motor parameters (.mot)",
                    [] { return std::make_unique<MotorCommand>(); });
}
