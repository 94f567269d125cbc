#pragma once

#include "BackgroundTask.h"
#include "BlockList.h"
#include "BlockTable.h"
#include "DriveLink.h"
#include "ForwardingDriveLink.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The block rows of a simulation as the block table's cells, so the block table's own transfer
// writes them to the drive: block numbers in column 0, the rows' values in columns 1 to 7, every
// row after the list empty (which ends a write there). An empty cell of a listed row is 0, as the
// simulation took it.
class BlockRowCells : public BlockCells {
public:
    explicit BlockRowCells(std::vector<BlockRow> rows) : rows_(std::move(rows)) {}

    // The first value of the listed rows that the drive cannot take: it takes whole numbers only.
    std::optional<CellPosition> FirstNonInteger() const;

    QString cell(int column, int row) const override;
    // The cells are the simulation's; a transfer that reads from the drive does not run on them.
    void setCell(int, int, const QString&) override {}
    // The rows come from the simulation, never from a file, so no value is missing.
    bool missing(int, int) const override { return false; }
    void setMissing(int, int) override {}

private:
    std::vector<BlockRow> rows_;
};

// Passes everything on to the drive link and keeps the first write the drive did not take, so a
// caller that goes on cell by cell can stop there and name it.
class WriteCheckingLink : public ForwardingDriveLink {
public:
    struct FailedWrite {
        int code;
        int result;
    };

    WriteCheckingLink(DriveLink& link, std::function<void()> onFailure)
        : ForwardingDriveLink(link), onFailure_(std::move(onFailure)) {}

    const std::optional<FailedWrite>& failedWrite() const { return failed_; }

    int write(int code, std::int32_t value) override {
        return checked(code, ForwardingDriveLink::write(code, value));
    }
    int writeElement(int code, int index, std::int32_t value) override {
        return checked(code, ForwardingDriveLink::writeElement(code, index, value));
    }

private:
    int checked(int code, int result);

    std::function<void()> onFailure_;
    std::optional<FailedWrite> failed_;
};

// One reading of the drive during a run: seconds since the start, the actual position in
// position units, the actual speed in position units per time unit and the actual current in mA
// (both NaN with PPO1, whose process data carry neither), and the status word.
struct DriveSample {
    double time;
    double position;
    double speed;
    double current;
    std::uint16_t statusWord;
};

// A block program written to the drive, started there and watched until it ends, all on a task
// of its own, so the window never waits for the bus. The task reads the drive's reference speed
// (parameter 8), writes the rows with the block table's own transfer, selects the block and starts
// the task through the control word as the Position tab's "START" does, then reads the actual
// position (parameter 40, quietly, as the cyclic monitoring does) with the status word and the
// process data of the same answer, time-stamped, until the run ends. A run that ends short of its
// target stops the drive; every end gives the block selection back the word it had before.
class DriveRun {
public:
    // NotStarted: the drive refused or missed a read or write before the start, or the user
    // stopped the run while its blocks were written; the drive was not started.
    // Stopped: the user stopped the run after the start.
    enum class End { Running, TargetReached, Fault, TimedOut, ConnectionLost, Stopped, NotStarted };

    struct Setup {
        // Block number 1 to 20.
        int block = 1;
        bool ppo2 = true;
        std::chrono::milliseconds timeout{0};
        // Pause between two readings, so the bus stays free for the other windows and threads.
        std::chrono::milliseconds interval{5};
    };

    // Why the run did not start: the reference speed read (its result) or the first block write
    // the drive did not take.
    struct Refusal {
        std::optional<int> readResult;
        std::optional<WriteCheckingLink::FailedWrite> write;
    };

    // The rows are written as BlockRowCells gives them; they must all be whole numbers.
    DriveRun(DriveLink& link, Setup setup, std::vector<BlockRow> rows);
    // Stops a run still going and waits for its task.
    ~DriveRun();
    DriveRun(const DriveRun&) = delete;
    DriveRun& operator=(const DriveRun&) = delete;

    // Starts the task.
    void start();
    // The readings taken since the last call, and how the run stands after them: Running until
    // the task has ended.
    End poll(std::vector<DriveSample>& fresh);
    // The blocks written so far, of the rows given.
    int blocksWritten() const { return blocksWritten_.load(); }
    // True once the start has been sent.
    bool started() const { return started_.load(); }
    // Asks the run to end. Once the drive was started the start bit goes off in the outgoing
    // telegram at once, without the bus lock, so the next exchange of any thread carries it;
    // the task then sends it itself and ends.
    void stop();
    // Waits until the task has ended (the program's close).
    void finish();

    // After End::NotStarted.
    const Refusal& refusal() const { return refusal_; }
    // After End::Fault: the newest entry of the drive's fault memory, if the drive gave it.
    std::optional<std::int32_t> faultCode() const { return faultCode_; }

    static bool IsFault(std::uint16_t statusWord);

private:
    void run();
    // The start edge with the block selection; false if the user stopped first.
    bool startDrive();
    End sample();
    // How the run stands after a reading.
    End judge(const DriveSample& s);
    void stopDrive();
    void readFaultCode();

    DriveLink& link_;
    Setup setup_;
    std::vector<BlockRow> rows_;
    std::int16_t PPO2::*selectionWord_;
    std::int16_t previousSelection_ = 0;
    double referenceSpeed_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
    std::unique_ptr<BackgroundTask> task_;
    std::atomic<bool> stopAsked_ = false;
    std::atomic<bool> started_ = false;
    std::atomic<int> blocksWritten_ = 0;
    // Set by the task as its last step; the results below are complete then.
    std::atomic<End> end_ = End::Running;
    Refusal refusal_;
    std::optional<std::int32_t> faultCode_;
    std::mutex mutex_;
    std::vector<DriveSample> pending_;
    // The drive has taken the task: it was seen busy or away from its last target.
    bool taken_ = false;
};
