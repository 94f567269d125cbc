/*
 * Registers the "params" drive command, which moves the whole catalogue parameter set between the
 * drive and a .kvd file. parse chooses save or load and a load mode, and loads the catalogue from
 * the executable's folder. For a load it also reads the file's values; nothing reaches the drive
 * until run. A save reads every catalogue row that has a value and writes the file. A plain load
 * writes through the parameter list's write plan. --compare and --only-different first read the
 * rows the file holds and compare them. Every read goes through Read, which splits failed rows
 * into refused and unanswered ones, and ReadStatus turns that split into the exit status.
 */
#include "ParamsCommand.h"

#include "CliMessages.h"
#include "DriveCommand.h"
#include "ExecutableFolder.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "ParameterCatalogue.h"
#include "ParameterFile.h"
#include "ParameterListTransfer.h"
#include "ParameterTransaction.h"
#include "StoredSettings.h"

#include <QDir>
#include <QJsonArray>

#include <algorithm>

namespace {

using cli_message::Id;

// Joins the numbers with commas, as in "39, 40, 47", for messages.
QString NumberList(const std::vector<int>& numbers) {
    QStringList texts;
    for (const int number : numbers) {
        texts << QString::number(number);
    }
    return texts.join(QStringLiteral(", "));
}

// The same numbers as a JSON array, for the --json documents.
QJsonArray JsonNumbers(const std::vector<int>& numbers) {
    QJsonArray array;
    for (const int number : numbers) {
        array.append(number);
    }
    return array;
}

class ParamsCommand : public DriveCommand {
public:
    std::string usage() const override {
        return "Usage: trelvik-cli params save FILE.kvd [--json] [connection options]\n"
               "       trelvik-cli params load FILE.kvd [--compare | --only-different] [--json]\n"
               "                                        [connection options]";
    }
    std::string help() const override {
        return R"(The drive's parameter set as the parameter list handles it: every parameter of
the catalogue, array elements one by one, kept in .kvd parameter files.

  save FILE.kvd     reads every parameter of the catalogue and writes the file
  load FILE.kvd     writes the file's values to the drive (write-protected ones
                    only while the service password is entered in the program)
    --compare         writes nothing: reads the drive and prints the parameters
                      whose drive value differs from the file, write-protected
                      and read-only ones marked (exit status 1 when a setting
                      differs)
    --only-different  writes only the parameters whose drive value differs

Example:
  trelvik-cli params save axis1.kvd
  trelvik-cli params load axis1.kvd --only-different && \
    trelvik-cli params load axis1.kvd --compare

Exit status: 0 done (compare: no differences), 1 the drive refused a parameter or
a compare found differences, 2 wrong arguments or a file that cannot be used (the
message names it), 3 no connection or no answer.
)";
    }

    // Flags and positional arguments may come in any order; the first positional is the action and
    // the second is the file.
    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        std::vector<std::string> positional;
        std::vector<std::string> flags;
        for (const std::string& argument : commandLine.arguments) {
            if (argument == "--compare" || argument == "--only-different") {
                flags.push_back(argument);
                // A repeated flag is accepted, and mode_ follows the last one seen.
                mode_ = argument == "--compare" ? Mode::Compare : Mode::OnlyDifferent;
            } else if (argument.starts_with('-')) {
                return UsageFailure(cli_message::line(Id::UnknownOption, {ArgumentText(argument)}));
            } else {
                positional.push_back(argument);
            }
        }
        if (positional.empty()) {
            return UsageFailure(
                cli_message::line(Id::ArgumentMissing, {QStringLiteral("save|load")}));
        }
        const std::string& action = positional[0];
        if (action != "save" && action != "load") {
            return UsageFailure(
                cli_message::line(Id::Choice, {ArgumentText(action), QStringLiteral("save|load")}));
        }
        save_ = action == "save";
        if (positional.size() < 2) {
            return UsageFailure(
                cli_message::line(Id::ArgumentMissing, {QStringLiteral("FILE.kvd")}));
        }
        if (positional.size() > 2) {
            return UsageFailure(
                cli_message::line(Id::TooManyArguments, {ArgumentText(positional[2])}));
        }
        // --compare and --only-different together are rejected as exclusive.
        if (flags.size() > 1 && flags[0] != flags[1]) {
            return UsageFailure(cli_message::line(
                Id::Exclusive, {QStringLiteral("--compare"), QStringLiteral("--only-different")}));
        }
        // Both flags belong to load only; a save that names one is a usage error.
        if (save_ && !flags.empty()) {
            return UsageFailure(cli_message::line(
                Id::OnlyWith, {ArgumentText(flags[0]), QStringLiteral("params load")}));
        }
        file_ = ArgumentText(positional[1]);

        // The catalogue is looked up beside the executable, and its file name depends on whether
        // the messages are German.
        const QString catalogue =
            QDir(ExecutableFolder()).filePath(ParameterCatalogue::fileName(!cli_message::german()));
        entries_ = ParameterCatalogue::load(catalogue);
        // An empty catalogue is treated as missing, because without rows there is nothing to save,
        // write or compare.
        if (entries_.empty()) {
            return UsageFailure(cli_message::line(Id::NoCatalogue, {catalogue}));
        }
        variant_ = WriteTableOf(commandLine.connection);
        if (save_) {
            // The save name goes through kvdFileName before the writability check, so the check,
            // the saved file and the messages all use the same name.
            file_ = parameter_file::kvdFileName(file_);
            return CheckWritable(file_);
        }
        // A load needs a name that parameter_file accepts for opening; the file is then read in
        // full, and its error message is used as is.
        if (!parameter_file::openableName(file_)) {
            return UsageFailure(cli_message::line(Id::NotKvd, {file_}));
        }
        QString error;
        std::optional<parameter_file::Values> values = parameter_file::load(file_, &error);
        if (!values) {
            return UsageFailure(error.toStdString());
        }
        values_ = std::move(*values);
        return std::nullopt;
    }

    // save_ and mode_ were fixed by parse. mode_ stays Write for a plain load.
    int run(DriveContext& context) override {
        if (save_) {
            return saveFile(context);
        }
        if (mode_ == Mode::Write) {
            return write(context, std::nullopt);
        }
        return compareAndWrite(context);
    }

private:
    enum class Mode { Write, Compare, OnlyDifferent };

    // Whether a password is entered in the stored settings decides two things: whether
    // write-protected rows count as writable, and whether the access code is sent.
    static bool passwordEntered() { return StoredSettings().password().has_value(); }

    // Shows the progress and lets Ctrl+C end the run between two parameters.
    static parameter_list::Step Progress(DriveContext& context, int total) {
        // Positions count from zero, so the first row shows as 1 of total, labelled with its
        // parameter number. Returning false after Ctrl+C tells the list to stop before the next
        // parameter.
        return [&context, total](int position, int number) {
            context.output.progress(position + 1, total, QString::number(number));
            return !interruption::requested();
        };
    }

    // Reads the rows with progress and tells the rows the drive refused from those it did not
    // answer at all: a refusal arrives during its own read, before the next row's step.
    struct TrackedRead {
        parameter_list::ReadOutcome outcome;
        std::vector<int> refused;
        std::vector<int> unanswered;
    };
    // A refusal is noticed at the step of the row after it and charged to previous. For example,
    // with rows 39, 40 and 47 where 40 is refused, the step for 47 finds the refusal while
    // previous is still 40, so refused becomes [40].
    static TrackedRead Read(DriveContext& context, const std::vector<CatalogueEntry>& rows) {
        TrackedRead read;
        std::optional<int> previous;
        const auto noteRefusal = [&] {
            if (context.session.takeRefusal() && previous) {
                read.refused.push_back(*previous);
            }
        };
        const parameter_list::Step progress = Progress(context, static_cast<int>(rows.size()));
        // A refusal left over from earlier is cleared, so the first step cannot charge it to any
        // row.
        context.session.takeRefusal();
        read.outcome =
            parameter_list::Read(context.session.link(), rows, [&](int position, int number) {
                noteRefusal();
                previous = number;
                return progress(position, number);
            });
        // The last row has no following step, so its refusal is collected here, after Read
        // returns.
        noteRefusal();
        context.output.endProgress();
        // Every failed row that was not refused is counted as unanswered.
        for (const int number : read.outcome.failed) {
            if (std::find(read.refused.begin(), read.refused.end(), number) == read.refused.end()) {
                read.unanswered.push_back(number);
            }
        }
        return read;
    }

    // What a read run ends with when it did not read everything: an interruption, rows the
    // drive did not answer (no connection, status 3) or rows it refused (status 1).
    static int ReadStatus(DriveContext& context, const TrackedRead& read) {
        // A cancelled or abandoned read keeps the interrupted status when failureOf gives it; any
        // other cause is reported as no connection (3).
        if (read.outcome.abandoned || read.outcome.cancelled) {
            const DriveSession::Failure failure =
                context.session.failureOf(kTransactionCancelled, QString());
            return context.fail(
                failure.status == exit_status::kInterrupted
                    ? failure
                    : DriveSession::Failure{exit_status::kNoConnection, failure.message});
        }
        // Unanswered rows take precedence over refused ones, so a read with both ends with status
        // 3 and names only the unanswered rows.
        if (!read.unanswered.empty()) {
            return context.fail({exit_status::kNoConnection,
                                 cli_message::line(Id::Unanswered, {NumberList(read.unanswered)})});
        }
        if (!read.refused.empty()) {
            return context.fail({exit_status::kDriveError,
                                 cli_message::line(Id::RefusedList, {NumberList(read.refused)})});
        }
        return exit_status::kDone;
    }

    // Only catalogue rows that hold a value are read or saved.
    std::vector<CatalogueEntry> rowsWithValues() const {
        std::vector<CatalogueEntry> rows;
        std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(rows),
                     [](const CatalogueEntry& entry) { return entry.hasValue(); });
        return rows;
    }

    int saveFile(DriveContext& context) {
        const std::vector<CatalogueEntry> rows = rowsWithValues();
        const TrackedRead read = Read(context, rows);
        const parameter_list::ReadOutcome& outcome = read.outcome;
        const int status = ReadStatus(context, read);
        // A refusal (1) has already been reported, and the file is still written without the
        // refused rows. Any other status ends the command with no file written.
        if (status != exit_status::kDone && status != exit_status::kDriveError) {
            return status;
        }
        std::vector<parameter_file::Row> fileRows;
        // File rows follow the catalogue order and include only the rows the drive answered.
        for (const CatalogueEntry& row : rows) {
            const auto value = outcome.values.find(row.number);
            if (value != outcome.values.end()) {
                fileRows.emplace_back(row.number, QString::number(value->second));
            }
        }
        QString error;
        // A file that cannot be written ends the command with usage status 2, even after a
        // complete read.
        if (!parameter_file::save(file_, fileRows, &error)) {
            context.report(CannotWriteMessage(file_, error));
            return exit_status::kUsage;
        }
        if (context.output.json()) {
            context.output.document({{QStringLiteral("file"), file_},
                                     {QStringLiteral("saved"), static_cast<int>(fileRows.size())},
                                     {QStringLiteral("unanswered"), JsonNumbers(outcome.failed)}});
        } else {
            context.output.line(
                cli_message::text(Id::Saved, {QString::number(fileRows.size()), file_}));
        }
        // Returns 1 when some rows were refused, even though the file was saved.
        return status;
    }

    // The file's values as the parameter list holds them after opening: a row the file has no
    // value for is blank and neither written nor compared.
    std::map<int, QString> fileTexts() const {
        std::map<int, QString> texts;
        for (const auto& [number, value] : values_) {
            texts[number] = QString::number(value);
        }
        return texts;
    }

    // Without only, every row the plan accepts may be written. With only, the write is limited to
    // those numbers, and skipped is limited to them too.
    int write(DriveContext& context, const std::optional<std::vector<int>>& only) {
        const bool password = passwordEntered();
        std::vector<CatalogueEntry> rows;
        std::vector<int> skipped;
        for (const CatalogueEntry& entry : entries_) {
            // Rows with a write request go into the plan. A row without one is reported as
            // skipped, but only when it is writable now, holds a file value and falls inside only.
            if (HasWriteRequest(entry.number, entry.parameter, variant_)) {
                rows.push_back(entry);
            } else if (entry.writable(password) && values_.contains(entry.number) &&
                       (!only ||
                        std::find(only->begin(), only->end(), entry.number) != only->end())) {
                skipped.push_back(entry.number);
            }
        }
        if (!skipped.empty()) {
            context.report(cli_message::line(Id::NoWriteRequest, {NumberList(skipped)}));
        }
        const parameter_list::WritePlan plan =
            parameter_list::PlanWrite(rows, fileTexts(), password, only);
        // The access code is sent only while a password is entered.
        const std::optional<std::int32_t> accessCode =
            password ? std::optional<std::int32_t>(StoredSettings().accessCode()) : std::nullopt;
        const parameter_list::WriteOutcome outcome =
            parameter_list::Execute(context.session.link(), plan.writes, accessCode,
                                    Progress(context, static_cast<int>(plan.writes.size())));
        context.output.endProgress();
        // The refusal left pending by Execute is taken and dropped; what went wrong is reported
        // from the outcome's lists instead.
        context.session.takeRefusal();

        // Later checks overwrite earlier ones. For example, one failed write and one unsent write
        // end with 3, or with the interrupted status after Ctrl+C.
        int status = exit_status::kDone;
        if (outcome.accessCodeFailed) {
            context.report(cli_message::line(Id::AccessCodeFailed));
            status = exit_status::kDriveError;
        }
        if (!outcome.failed.empty()) {
            context.report(cli_message::line(Id::WriteFailed, {NumberList(outcome.failed)}));
            status = exit_status::kDriveError;
        }
        if (!outcome.notSent.empty()) {
            context.report(cli_message::line(Id::NotSent, {NumberList(outcome.notSent)}));
            status =
                interruption::requested() ? exit_status::kInterrupted : exit_status::kNoConnection;
        }
        if (context.output.json()) {
            context.output.document({{QStringLiteral("written"), JsonNumbers(outcome.written)},
                                     {QStringLiteral("failed"), JsonNumbers(outcome.failed)},
                                     {QStringLiteral("notSent"), JsonNumbers(outcome.notSent)},
                                     {QStringLiteral("skipped"), JsonNumbers(skipped)}});
        } else {
            std::vector<QStringList> rows;
            for (const int number : outcome.written) {
                // The table shows the file's value for each parameter that was written.
                rows.push_back({QString::number(number), QString::number(values_.at(number))});
            }
            if (!rows.empty()) {
                context.output.table(
                    {cli_message::text(Id::HeadingParameter), cli_message::text(Id::HeadingValue)},
                    rows);
            }
            context.output.line(
                cli_message::text(Id::Written, {QString::number(outcome.written.size())}));
        }
        return status;
    }

    // Only rows that hold a value and appear in the file are read. Rows missing from the file are
    // neither compared nor written.
    int compareAndWrite(DriveContext& context) {
        std::vector<CatalogueEntry> rows;
        for (const CatalogueEntry& entry : entries_) {
            if (entry.hasValue() && values_.contains(entry.number)) {
                rows.push_back(entry);
            }
        }
        const TrackedRead read = Read(context, rows);
        const parameter_list::ReadOutcome& outcome = read.outcome;
        const int readStatus = ReadStatus(context, read);
        // As in saveFile, refused rows do not stop the comparison; the remaining rows are still
        // compared.
        if (readStatus != exit_status::kDone && readStatus != exit_status::kDriveError) {
            return readStatus;
        }
        // Every row the file holds and the drive answered, whose value differs from the file's.
        const bool password = passwordEntered();
        // The pointers point into rows, which lives until this method returns.
        std::vector<const CatalogueEntry*> differing;
        for (const CatalogueEntry& row : rows) {
            const auto drive = outcome.values.find(row.number);
            // A row the drive did not answer has no value to compare and is left out.
            if (drive != outcome.values.end() && drive->second != values_.at(row.number)) {
                differing.push_back(&row);
            }
        }
        // Measured values and states differ from any file that holds them; only settings make
        // the drive differ from the file.
        const auto setting = [](const CatalogueEntry* row) {
            // A row counts as a setting when it is not read-only, or when it is write-protected.
            return !row->readOnly() || row->writeProtected();
        };
        const auto settings =
            static_cast<std::size_t>(std::count_if(differing.begin(), differing.end(), setting));
        // Only the differing rows that are writable now are passed on. The result is the worse of
        // the read status and the write status; for example, a refused read (1) and a clean write
        // (0) give 1.
        if (mode_ == Mode::OnlyDifferent) {
            std::vector<int> numbers;
            for (const CatalogueEntry* row : differing) {
                if (row->writable(password)) {
                    numbers.push_back(row->number);
                }
            }
            return std::max(readStatus, write(context, numbers));
        }

        if (context.output.json()) {
            // The JSON document lists every differing row, read-only ones included, each with its
            // access key.
            QJsonArray differences;
            for (const CatalogueEntry* row : differing) {
                differences.append(
                    QJsonObject{{QStringLiteral("parameter"), row->number},
                                {QStringLiteral("name"), row->name},
                                {QStringLiteral("file"), values_.at(row->number)},
                                {QStringLiteral("drive"), outcome.values.at(row->number)},
                                {QStringLiteral("access"), AccessKey(*row, password)}});
            }
            context.output.document({{QStringLiteral("differences"), differences},
                                     {QStringLiteral("unanswered"), JsonNumbers(outcome.failed)}});
        } else if (differing.empty()) {
            context.output.line(cli_message::text(Id::NoDifferences));
        } else {
            std::vector<QStringList> table;
            for (const CatalogueEntry* row : differing) {
                table.push_back({QString::number(row->number),
                                 QString::number(values_.at(row->number)),
                                 QString::number(outcome.values.at(row->number)),
                                 AccessText(*row, password), row->name});
            }
            context.output.table(
                {cli_message::text(Id::HeadingParameter), cli_message::text(Id::HeadingFile),
                 cli_message::text(Id::HeadingDrive), cli_message::text(Id::HeadingAccess),
                 cli_message::text(Id::HeadingName)},
                table);
            // count is the number of differing rows that are not settings. For example, 5
            // differing rows with 2 settings print the settings message with 2; with no settings
            // among 3 differing rows, the read-only message shows 3.
            const QString count = QString::number(differing.size() - settings);
            context.output.line(
                settings > 0 ? cli_message::text(Id::Differences, {QString::number(settings)})
                             : cli_message::text(Id::ReadOnlyDifferences, {count}));
        }
        // A differing setting gives status 1. Otherwise the read status is returned, so read-only
        // differences alone still end with 0.
        return settings > 0 ? exit_status::kDriveError : readStatus;
    }

    // Why a load leaves a row as it is: empty for a row it writes.
    static QString AccessText(const CatalogueEntry& row, bool password) {
        if (row.writable(password)) {
            return QString();
        }
        return cli_message::text(row.writeProtected() ? Id::AccessProtected : Id::AccessReadOnly);
    }
    // The JSON form of AccessText: writable, protected or readOnly.
    static QString AccessKey(const CatalogueEntry& row, bool password) {
        if (row.writable(password)) {
            return QStringLiteral("writable");
        }
        return row.writeProtected() ? QStringLiteral("protected") : QStringLiteral("readOnly");
    }

    bool save_ = false;
    // Write is a plain load; parse changes it only when a flag is given.
    Mode mode_ = Mode::Write;
    QString file_;
    std::vector<CatalogueEntry> entries_;
    // The file's values by parameter number. compareAndWrite and the write table use at() on them
    // for rows known to be in the file.
    parameter_file::Values values_;
    WriteTableVariant variant_ = WriteTableVariant::Standard;
};

} // namespace

// Each factory call makes a new ParamsCommand, so the catalogue and the file values are loaded
// again by every parse.
void AddParamsCommand(CommandDispatcher& dispatcher) {
    AddDriveCommand(dispatcher, "params", "save, load or compare the drive's parameter set (.kvd)",
                    [] { return std::make_unique<ParamsCommand>(); });
}
