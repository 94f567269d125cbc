#include "BlockCommands.h"

#include "AtomicFile.h"
#include "BlockTable.h"
#include "BlockTableTransfer.h"
#include "CliMessages.h"
#include "DataFiles.h"
#include "DriveCommand.h"
#include "ExitStatus.h"
#include "Interruption.h"
#include "TRefTabThread.h"
#include "WatchedLink.h"

#include <QJsonObject>

#include <array>

namespace {

using cli_message::Id;

// The block grid without a window: the cells the transfers and the file work on.
class BlockSheet : public BlockCells {
public:
    QString cell(int column, int row) const override { return cells_[index(column, row)]; }
    void setCell(int column, int row, const QString& text) override {
        cells_[index(column, row)] = text;
        missing_[index(column, row)] = false;
    }
    bool missing(int column, int row) const override { return missing_[index(column, row)]; }
    void setMissing(int column, int row) override {
        cells_[index(column, row)] = QString::fromLatin1(ref_file::kMissingValue);
        missing_[index(column, row)] = true;
    }

private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>(row * kColumns + column);
    }
    std::array<QString, kRows * kColumns> cells_;
    std::array<bool, kRows * kColumns> missing_{};
};

class BlocksCommand : public DriveCommand {
public:
    std::string usage() const override {
        return "Usage: trelvik-cli blocks save|load FILE.ref [--json] [connection options]";
    }
    std::string help() const override {
        return R"(save reads the drive's 20 traversing blocks (parameter 20) into a block-table
file, as the "Fahrdatensätze" tab's Read and Save do. load checks the whole file
first (every key 2/0 to 21/7 present and an integer; a bad value is named with its
line) and then writes the blocks to the drive, as Open and Write do.

Example:
  trelvik-cli blocks load line3.ref && trelvik-cli run-block 5 --timeout 30

Exit status: 0 done, 1 the drive refused a value, 2 wrong arguments or a bad or
unwritable file, 3 no connection or no answer.
)";
    }

    std::optional<DriveSession::Failure> parse(const DriveCommandLine& commandLine) override {
        if (std::optional<DriveSession::Failure> failure =
                ParseSaveOrLoad(commandLine.arguments, "FILE.ref", load_, path_)) {
            return failure;
        }
        if (load_) {
            if (const std::optional<data_files::Problem> problem =
                    data_files::LoadBlocks(path_, sheet_)) {
                return UsageFailure(data_files::Describe(*problem, path_).toStdString());
            }
        } else if (QString error; !AtomicFile::checkWritable(path_, &error)) {
            // Before the 20 blocks are read, not after.
            return CannotWrite(error);
        }
        return std::nullopt;
    }

    int run(DriveContext& context) override {
        if (!load_) {
            NumberBlocks(sheet_);
        }
        WatchedLink link(context.session.link());
        TRefTabThread flags;
        BlockTableTransfer::Display display;
        display.progressText = [](const QString&) {};
        display.progress = [&context](int, int row) {
            context.output.progress(row - 1, BlockCells::kBlockCount,
                                    cli_message::text(Id::ProgressBlocks));
        };
        display.transferButtons = [](bool) {};
        // Ctrl+C ends the transfer after the current cell, as the tab's Stop button does.
        display.processEvents = [&flags] {
            if (interruption::requested()) {
                flags.setStopFlag(1);
            }
        };
        BlockTableTransfer transfer(
            link, sheet_, [&flags] { return &flags; }, display);
        transfer.run(load_ ? TRefTabThread::kWriteTable : TRefTabThread::kReadTable);
        context.output.endProgress();

        if (interruption::requested()) {
            return context.fail({exit_status::kInterrupted, cli_message::line(Id::Interrupted)});
        }
        if (const auto& failed = link.firstFailure()) {
            return context.fail(context.session.failureOf(failed->result, failed->parameter));
        }
        if (!load_) {
            QString error;
            if (ref_file::Save(sheet_, path_, nullptr, &error) != ref_file::SaveResult::Saved) {
                return context.fail(CannotWrite(error));
            }
        }
        if (context.output.json()) {
            context.output.document({{QStringLiteral("file"), path_},
                                     {QStringLiteral("blocks"), BlockCells::kBlockCount},
                                     {QStringLiteral("direction"),
                                      load_ ? QStringLiteral("load") : QStringLiteral("save")}});
        } else {
            context.output.line(
                load_ ? cli_message::text(Id::BlocksWritten,
                                          {QString::number(BlockCells::kBlockCount), path_})
                      : cli_message::text(Id::BlocksRead,
                                          {QString::number(BlockCells::kBlockCount), path_}));
        }
        return exit_status::kDone;
    }

private:
    DriveSession::Failure CannotWrite(const QString& reason) const {
        return UsageFailure(cli_message::line(Id::CannotWrite, {path_}) + " (" +
                            reason.toStdString() + ")");
    }

    bool load_ = false;
    QString path_;
    BlockSheet sheet_;
};

} // namespace

void AddBlockCommands(CommandDispatcher& dispatcher) {
    AddDriveCommand(dispatcher, "blocks", "save or load the traversing-block table (.ref)",
                    [] { return std::make_unique<BlocksCommand>(); });
}
