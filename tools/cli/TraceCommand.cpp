/*
 * Implements the trace command: parses a duration and an output file, records every telegram the
 * session sends and receives for that time, and writes them through the trace model as CSV or
 * text. The recording sink is attached to the session only while the command waits, and its
 * records are copied out under its lock before they are fed to the model. The model is cleared for
 * the telegram type, given each record in order, published, and only then asked to write.
 */
#include "TraceCommand.h"

#include "AtomicFile.h"
#include "CliMessages.h"
#include "DriveCommand.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "TraceModel.h"
#include "TraceRecord.h"
#include "TraceSink.h"

#include <QElapsedTimer>
#include <QTextStream>

#include <charconv>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

using cli_message::Id;

// The wait sleeps in slices this short so that Ctrl+C ends the recording within about 20 ms.
constexpr std::chrono::milliseconds kWatchSlice{20};
// Upper bound for --seconds: one day, 86400 seconds.
constexpr double kLongestTrace = 24 * 3600;

// Keeps every telegram the session hands over, stamped with the time since the trace began.
class RecordingSink : public TraceSink {
public:
    // The timer starts when the sink is made, so each stamp counts from just before the sink is
    // attached.
    explicit RecordingSink(TelegramType type) : type_(type) { clock_.start(); }

    void TraceSent(const PPO2& telegram, int) override { keep(telegram, false); }
    void TraceReceived(const PPO2& telegram, int) override { keep(telegram, true); }

    std::vector<TraceRecord> records() {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    // Stamps are in microseconds (nanoseconds divided by 1000). The mutex pairs with records(), so
    // a copy never sees the vector in the middle of a push.
    void keep(const PPO2& telegram, bool received) {
        std::lock_guard lock(mutex_);
        records_.push_back(
            TraceRecord::From(telegram, received, type_, clock_.nsecsElapsed() / 1000));
    }

    TelegramType type_;
    QElapsedTimer clock_;
    std::mutex mutex_;
    std::vector<TraceRecord> records_;
};

class TraceCommand : public DriveCommand {
public:
    std::string usage() const override {
        return "Usage: trelvik-cli trace --seconds N -o FILE [--json] [connection options]";
    }
    std::string help() const override {
        return R"(Records every telegram between the PC and the drive for N seconds and writes
them as the trace window exports them: FILE ending in .csv gets one row per
telegram (time, direction, words, decoding), any other name the trace's text
lines. Ctrl+C ends the recording early; what was recorded is still written.

  --seconds N   how long to record (a number of seconds, e.g. 2 or 0.5)
  -o FILE       where the trace goes

Example:
  trelvik-cli trace --seconds 5 -o exchange.txt

Exit status: 0 written, 2 wrong arguments or a file that cannot be written,
3 no connection.
)";
    }

    // Arguments must come as option-value pairs; anything else is rejected as an unknown option or
    // an extra argument. A repeated option keeps its last value.
    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        const std::vector<std::string>& arguments = commandLine.arguments;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (argument != "--seconds" && argument != "-o") {
                return UsageFailure(
                    argument.starts_with('-')
                        ? cli_message::line(Id::UnknownOption, {ArgumentText(argument)})
                        : cli_message::line(Id::TooManyArguments, {ArgumentText(argument)}));
            }
            if (i + 1 == arguments.size()) {
                return UsageFailure(
                    cli_message::line(Id::OptionNeedsValue, {ArgumentText(argument)}));
            }
            const std::string& value = arguments[++i];
            if (argument == "-o") {
                file_ = ArgumentText(value);
                continue;
            }
            double seconds = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The value must be consumed entirely and be above 0 and at most one day. "0.5"
            // passes; "1s" fails because parsing stops at 's'; "0" fails; the !(seconds > 0) form
            // also rejects NaN, and infinity fails the upper bound.
            if (error != std::errc{} || end != value.data() + value.size() || !(seconds > 0) ||
                seconds > kLongestTrace) {
                return UsageFailure(cli_message::line(
                    Id::OptionValue, {ArgumentText(argument), ArgumentText(value),
                                      QStringLiteral("a number of seconds above 0")}));
            }
            seconds_ = seconds;
        }
        // Both options must have been given once the loop is done.
        if (!seconds_) {
            return UsageFailure(
                cli_message::line(Id::ArgumentMissing, {QStringLiteral("--seconds N")}));
        }
        if (file_.isEmpty()) {
            return UsageFailure(
                cli_message::line(Id::ArgumentMissing, {QStringLiteral("-o FILE")}));
        }
        // The output file's writability is checked here, while parsing.
        return CheckWritable(file_);
    }

    int run(DriveContext& context) override {
        // Telegram setting 0 selects PPO1, any other value PPO2.
        const TelegramType type =
            context.session.settings().telegram == 0 ? TelegramType::PPO1 : TelegramType::PPO2;
        RecordingSink sink(type);
        context.session.setTraceSink(&sink);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(*seconds_);
        // Ends at the deadline or on Ctrl+C; either way what was recorded is still written below.
        while (!interruption::requested() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(kWatchSlice);
        }
        // Detached before the records are copied and before the sink, a local, goes out of scope.
        context.session.setTraceSink(nullptr);

        const std::vector<TraceRecord> records = sink.records();
        // The model's capacity is at least 1, even when nothing was recorded.
        TraceModel model(std::max<std::size_t>(records.size(), 1));
        model.clear(type);
        for (const TraceRecord& record : records) {
            model.record(record);
        }
        model.publish();
        QString text;
        QTextStream out(&text);
        if (file_.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            model.writeCsv(out);
        } else {
            model.writeText(out);
        }
        out.flush();
        QString error;
        // A file that cannot be written ends as a usage failure, which the help text gives as exit
        // status 2.
        if (!AtomicFile::writeFile(file_, text.toUtf8(), &error)) {
            return context.fail(UsageFailure(CannotWriteMessage(file_, error)));
        }
        if (context.output.json()) {
            context.output.document(
                {{QStringLiteral("file"), file_},
                 {QStringLiteral("telegrams"), static_cast<qint64>(records.size())}});
        } else {
            context.output.line(
                cli_message::text(Id::Traced, {QString::number(records.size()), file_}));
        }
        return exit_status::kDone;
    }

private:
    std::optional<double> seconds_;
    QString file_;
};

} // namespace

void AddTraceCommand(CommandDispatcher& dispatcher) {
    AddDriveCommand(dispatcher, "trace", "record the telegrams to a file for a while",
                    [] { return std::make_unique<TraceCommand>(); });
}
