/*
 * Registers a "scan" command that opens the interface, reads the bus's live list into a table and
 * reports each station's address and kind, either as a table or as a JSON document. The dispatcher
 * creates a fresh ScanCommand through the factory in AddScanCommand. Its parse method accepts no
 * leftover arguments, and run then fills a LiveListTable through the session's scanBus. Each row's
 * text is split into kind text and address, and the kind is named by comparing that text with the
 * translated live-list texts. An empty result ends with the no-connection exit status.
 */
#include "ScanCommand.h"

#include "CliMessages.h"
#include "DriveCommand.h"
#include "ExitStatus.h"
#include "LiveListTable.h"
#include "Texts.h"

#include <QJsonArray>

namespace {

using cli_message::Id;

// As the bus-scan window: each pass rebuilds the list from the live list; the third one counts.
constexpr int kScanPasses = 3;

class ScanCommand : public DriveCommand {
public:
    std::string usage() const override {
        return "Usage: trelvik-cli scan [--json] [connection options]";
    }
    std::string help() const override {
        return R"(Opens the interface, reads the bus's live list and prints every station that
answered, with its address and kind (slave, master or unknown station).

Example:
  trelvik-cli scan --interface ifak --baud 9

Exit status: 0 stations listed, 2 wrong arguments, 3 the interface could not be
opened or no station answered.
)";
    }
    Reach reach() const override { return Reach::Interface; }

    // Only the first leftover argument is reported: one starting with '-' is an unknown option
    // (for example "--foo"), anything else counts as too many arguments (for example "extra").
    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        if (commandLine.arguments.empty()) {
            return std::nullopt;
        }
        const QString first = QString::fromStdString(commandLine.arguments.front());
        return UsageFailure(first.startsWith(QLatin1Char('-'))
                                ? cli_message::line(Id::UnknownOption, {first})
                                : cli_message::line(Id::TooManyArguments, {first}));
    }

    int run(DriveContext& context) override {
        LiveListTable liveList;
        // Every pass writes into the same table, so only the state after the last pass is read
        // below.
        for (int pass = 0; pass < kScanPasses; ++pass) {
            context.session.scanBus(liveList);
        }
        // Each entry is a Texts key, whose translated text marks a kind, paired with the kind
        // written to JSON. A text matching no entry keeps "unknown".
        const struct {
            const char* key;
            const char* kind;
        } kinds[] = {{"LLSlave", "slave"}, {"LLMaster", "master"}, {"LLunknown", "unknown"}};

        std::vector<QStringList> rows;
        QJsonArray stations;
        // Row 0 is the heading; each further row reads "<kind text> <address>".
        for (int row = 1; row < liveList.rowCount(); ++row) {
            const QString cell = liveList.cellText(0, row);
            // The split is at the last blank, so a kind text containing blanks stays whole: a cell
            // "x y 12" gives kind text "x y" and address 12.
            const qsizetype blank = cell.lastIndexOf(QLatin1Char(' '));
            bool ok = false;
            const int address = cell.mid(blank + 1).toInt(&ok);
            // A cell with no blank, or with a tail that is not a number, is skipped. It counts
            // neither in the output nor in the empty check below.
            if (blank < 0 || !ok) {
                continue;
            }
            const QString kindText = cell.left(blank);
            QString kind = QStringLiteral("unknown");
            // The loop does not stop at a match, so if two keys translate to the same text, the
            // later entry decides.
            for (const auto& candidate : kinds) {
                if (kindText == Texts::text(candidate.key)) {
                    kind = QString::fromLatin1(candidate.kind);
                }
            }
            rows.push_back({QString::number(address), kindText});
            stations.append(QJsonObject{{QStringLiteral("address"), address},
                                        {QStringLiteral("kind"), kind},
                                        {QStringLiteral("text"), kindText}});
        }
        // In JSON mode the document is printed even when the stations array is empty, and the
        // failure below still follows.
        if (context.output.json()) {
            context.output.document({{QStringLiteral("stations"), stations}});
        } else if (!rows.empty()) {
            context.output.table(
                {cli_message::text(Id::HeadingAddress), cli_message::text(Id::HeadingStation)},
                rows);
        }
        if (rows.empty()) {
            return context.fail({exit_status::kNoConnection, cli_message::line(Id::NoStations)});
        }
        return exit_status::kDone;
    }
};

} // namespace

void AddScanCommand(CommandDispatcher& dispatcher) {
    AddDriveCommand(dispatcher, "scan", "list the stations on the bus",
                    [] { return std::make_unique<ScanCommand>(); });
}
