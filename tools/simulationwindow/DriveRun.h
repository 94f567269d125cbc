#pragma once

#include "BlockList.h"
#include "BlockTable.h"
#include "DriveLink.h"
#include "ForwardingDriveLink.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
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

// A block program started on the drive and watched until it ends. The start selects the block
// and starts the task through the control word as the Position tab's "START" does; a thread
// then reads the actual position (parameter 40, quietly, as the cyclic monitoring does) with the
// status word and the process data of the same answer, time-stamped, until the run ends.
class DriveRun {
public:
    // Stopped: the user stopped the run (poll never answers it).
    enum class End { Running, TargetReached, Fault, TimedOut, ConnectionLost, Stopped };

    struct Setup {
        // Block number 1 to 20.
        int block = 1;
        bool ppo2 = true;
        // The drive's reference speed (parameter 8): 16384 in the speed word is this speed.
        double referenceSpeed = 0;
        std::chrono::milliseconds timeout{0};
        // Pause between two readings, so the bus stays free for the other windows and threads.
        std::chrono::milliseconds interval{5};
    };

    DriveRun(DriveLink& link, Setup setup);
    ~DriveRun();
    DriveRun(const DriveRun&) = delete;
    DriveRun& operator=(const DriveRun&) = delete;

    // Sends the block selection and the start edge in one exchange; time 0 is its end.
    void start();
    // The readings taken since the last call, and how the run stands after them.
    End poll(std::vector<DriveSample>& fresh);
    // Clears the start bit and sends it at once, which stops the drive.
    void stopDrive();
    // Ends the readings and gives the block selection back the word it had before the run.
    void finish();

    static bool IsFault(std::uint16_t statusWord);

private:
    void sample();

    DriveLink& link_;
    Setup setup_;
    std::int16_t PPO2::*selectionWord_;
    std::int16_t previousSelection_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::thread reader_;
    std::atomic<bool> ending_ = false;
    std::atomic<bool> connectionLost_ = false;
    std::mutex mutex_;
    std::vector<DriveSample> pending_;
    // The drive has taken the task: it was seen busy or away from its last target.
    bool taken_ = false;
    bool finished_ = false;
};
