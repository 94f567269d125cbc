/*
 * Registers the "read" and "write" drive commands, which act on single parameter addresses given
 * on the command line. parse checks every argument before anything is sent, including whether an
 * index can reach the drive for that parameter. run handles the addresses in the order given and
 * records each outcome in a ParameterReport. The report keeps the highest failure status and
 * prints one table or JSON document at the end. When the drive refuses one parameter the run goes
 * on; any other failure stops it at that parameter.
 */
#include "ParameterCommands.h"

#include "CliMessages.h"
#include "DriveCommand.h"
#include "ExitStatus.h"
#include "ParameterAddressing.h"
#include "ParameterListTransfer.h"
#include "ParameterTransaction.h"

#include <QJsonArray>

#include <algorithm>

namespace {

using cli_message::Id;

// "index" is set to JSON null when the address has none, so every entry carries the same keys.
QJsonObject AddressJson(const ParameterAddress& address) {
    QJsonObject entry{{QStringLiteral("parameter"), address.text()},
                      {QStringLiteral("number"), address.number}};
    entry.insert(QStringLiteral("index"),
                 address.index ? QJsonValue(*address.index) : QJsonValue());
    return entry;
}

// A failure ends the command at once unless the drive only refused the one parameter.
bool EndsTheRun(int status) {
    // Only kDriveError, a refusal of this one parameter, lets the loop go on to the next address.
    return status != exit_status::kDriveError;
}

// The parameters of a read or write run, printed as one table or one JSON document at the end.
class ParameterReport {
public:
    explicit ParameterReport(DriveContext& context) : context_(context) {}

    // A success adds both a JSON entry and a table row. failed adds only a JSON entry, so the
    // printed table lists only what worked.
    void done(const ParameterAddress& address, std::int32_t value) {
        QJsonObject json = AddressJson(address);
        json.insert(QStringLiteral("value"), value);
        entries_.append(json);
        rows_.push_back({address.text(), QString::number(value)});
    }

    // Reports the failure; true when it ends the run. A write names the value it tried.
    bool failed(const ParameterAddress& address, const DriveSession::Failure& failure,
                std::optional<std::int32_t> value = std::nullopt) {
        // The message is reported at once, while the run goes on. The JSON entry repeats it under
        // "error".
        context_.report(failure.message);
        QJsonObject json = AddressJson(address);
        if (value) {
            json.insert(QStringLiteral("value"), *value);
        }
        json.insert(QStringLiteral("error"), ArgumentText(failure.message));
        entries_.append(json);
        // The highest status seen is kept. For example, a refusal (1) followed by no answer (3)
        // gives 3.
        status_ = std::max(status_, failure.status);
        return EndsTheRun(failure.status);
    }

    // Prints what was done and gives the run's exit status.
    int print() const {
        // A JSON document is printed even when it has no entries. The table is printed only when
        // at least one parameter succeeded.
        if (context_.output.json()) {
            context_.output.document({{QStringLiteral("parameters"), entries_}});
        } else if (!rows_.empty()) {
            context_.output.table(
                {cli_message::text(Id::HeadingParameter), cli_message::text(Id::HeadingValue)},
                rows_);
        }
        return status_;
    }

private:
    DriveContext& context_;
    int status_ = exit_status::kDone;
    std::vector<QStringList> rows_;
    QJsonArray entries_;
};

// Reads each address with its own one-row transfer, so one refused parameter does not hide the
// others.
class ReadCommand : public DriveCommand {
public:
    std::string usage() const override {
        return "Usage: trelvik-cli read P[.IND] ... [--json] [connection options]";
    }
    std::string help() const override {
        return R"(Reads parameters of the drive and prints each with its value. P is the
parameter number (1 to 2047), IND the subindex of an array element.

Example:
  trelvik-cli read 39 40 47.1

Exit status: 0 every parameter read, 1 the drive refused one, 2 wrong arguments,
3 no connection or no answer.
)";
    }

    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        for (const std::string& argument : commandLine.arguments) {
            // Any argument starting with '-' is an unknown option here.
            if (argument.starts_with('-')) {
                return UsageFailure(cli_message::line(Id::UnknownOption, {ArgumentText(argument)}));
            }
            const std::optional<ParameterAddress> address = ParameterAddress::parse(argument);
            if (!address) {
                return UsageFailure(
                    cli_message::line(Id::ParameterAddress, {ArgumentText(argument)}));
            }
            // Only the array parameters' requests carry an index; any other would read the
            // parameter itself under the element's name.
            if (address->index && ReadRequestAddress(address->number, 1).IND ==
                                      ReadRequestAddress(address->number, 0).IND) {
                // Reading with index 1 and index 0 gives the same IND, so the index would never
                // reach the request.
                return UsageFailure(cli_message::line(
                    Id::NoElements, {ArgumentText(argument), QString::number(address->number)}));
            }
            addresses_.push_back(*address);
        }
        // At least one address is required.
        if (addresses_.empty()) {
            return UsageFailure(
                cli_message::line(Id::ArgumentMissing, {QStringLiteral("P[.IND]")}));
        }
        return std::nullopt;
    }

    int run(DriveContext& context) override {
        ParameterReport report(context);
        for (const ParameterAddress& address : addresses_) {
            // Any refusal still pending is taken first, so one left from the previous parameter is
            // not charged to this one.
            context.session.takeRefusal();
            // The address goes to the list reader as a one-row catalogue entry with no name. It
            // carries the number in both number fields and index 0 when none was given. No step
            // callback is passed.
            const CatalogueEntry entry{address.number, QString(), address.number,
                                       address.index.value_or(0)};
            const parameter_list::ReadOutcome outcome =
                parameter_list::Read(context.session.link(), {entry}, {});
            // Values are keyed by parameter number, so a hit means this address was read.
            const auto value = outcome.values.find(address.number);
            if (value != outcome.values.end()) {
                report.done(address, value->second);
            } else if (report.failed(address, context.session.failureOf(
                                                  outcome.abandoned ? kTransactionCancelled : 1,
                                                  address.text()))) {
                break;
            }
        }
        return report.print();
    }

private:
    std::vector<ParameterAddress> addresses_;
};

// Sends each assignment as its own write, in the order given on the command line.
class WriteCommand : public DriveCommand {
public:
    std::string usage() const override {
        return "Usage: trelvik-cli write P[.IND]=VALUE ... [--json] [connection options]";
    }
    std::string help() const override {
        return R"(Writes parameters of the drive, one after the other in the order given. P is
the parameter number, IND the subindex of an array element, VALUE a whole number.

Example:
  trelvik-cli write 6=-50000 7=50000 17.1=120

Exit status: 0 every parameter written, 1 the drive refused one, 2 wrong arguments,
3 no connection or no answer.
)";
    }

    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        // The write-table variant comes from the connection options. checkWritable needs it in
        // parse, and run needs it to build element requests.
        variant_ = WriteTableOf(commandLine.connection);
        for (const std::string& argument : commandLine.arguments) {
            if (argument.starts_with('-')) {
                return UsageFailure(cli_message::line(Id::UnknownOption, {ArgumentText(argument)}));
            }
            // The text is split at the first '='. For example, "6=-50000" gives address "6" and
            // value "-50000"; any later '=' stays in the value text for ParseValue.
            const std::size_t equals = argument.find('=');
            if (equals == std::string::npos) {
                return UsageFailure(cli_message::line(Id::Assignment, {ArgumentText(argument)}));
            }
            const std::optional<ParameterAddress> address =
                ParameterAddress::parse(argument.substr(0, equals));
            const std::optional<std::int32_t> value = ParseValue(argument.substr(equals + 1));
            if (!address || !value) {
                // The same assignment message covers a bad address, a bad value or both.
                return UsageFailure(cli_message::line(Id::Assignment, {ArgumentText(argument)}));
            }
            // Every argument is checked before the first write, so a bad one further along means
            // nothing is written.
            if (std::optional<DriveSession::Failure> failure = checkWritable(argument, *address)) {
                return failure;
            }
            writes_.push_back({*address, *value});
        }
        if (writes_.empty()) {
            return UsageFailure(
                cli_message::line(Id::ArgumentMissing, {QStringLiteral("P[.IND]=VALUE")}));
        }
        return std::nullopt;
    }

    int run(DriveContext& context) override {
        ParameterReport report(context);
        for (const auto& [address, value] : writes_) {
            DriveLink& link = context.session.link();
            context.session.takeRefusal();
            int result = 0;
            if (address.index) {
                // The whole request goes as the code: the table passes a code it does not know
                // (these are above every code it knows) on as PKE, with IND as given.
                const PkwAddress request =
                    *ElementWriteAddress(address.number, *address.index, variant_);
                result = link.writeElement(static_cast<std::uint16_t>(request.PKE),
                                           static_cast<std::uint16_t>(request.IND), value);
            } else {
                // A plain write addresses the parameter by its number alone.
                result = link.write(address.number, value);
            }
            // Zero is success. Any other result goes to failureOf together with the address text,
            // and the value that was tried is recorded in the JSON entry.
            if (result == 0) {
                report.done(address, value);
            } else if (report.failed(address, context.session.failureOf(result, address.text()),
                                     value)) {
                break;
            }
        }
        return report.print();
    }

private:
    // A code the request table does not know would go out as some other request; an index only
    // reaches the drive for the array parameters whose requests carry one.
    std::optional<DriveSession::Failure> checkWritable(const std::string& argument,
                                                       const ParameterAddress& address) const {
        // The parameter number is passed as both arguments, the same way the parameter list passes
        // an entry's number and parameter.
        if (!HasWriteRequest(address.number, address.number, variant_)) {
            return UsageFailure(cli_message::line(
                Id::NotWritable, {ArgumentText(argument), QString::number(address.number)}));
        }
        // An element write needs its own request address; without one the index could not reach
        // the drive.
        if (address.index && !ElementWriteAddress(address.number, *address.index, variant_)) {
            return UsageFailure(cli_message::line(
                Id::NoElements, {ArgumentText(argument), QString::number(address.number)}));
        }
        return std::nullopt;
    }

    // One parsed assignment, kept in command-line order.
    struct Write {
        ParameterAddress address;
        std::int32_t value;
    };
    std::vector<Write> writes_;
    WriteTableVariant variant_ = WriteTableVariant::Standard;
};

} // namespace

// Each factory call makes a new command, so addresses_ and writes_ start empty.
void AddParameterCommands(CommandDispatcher& dispatcher) {
    AddDriveCommand(dispatcher, "read", "read parameters of the drive",
                    [] { return std::make_unique<ReadCommand>(); });
    AddDriveCommand(dispatcher, "write", "write parameters of the drive",
                    [] { return std::make_unique<WriteCommand>(); });
}
