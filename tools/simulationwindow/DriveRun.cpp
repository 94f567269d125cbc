/*
 * Runs a block program on the drive from a background task and hands its readings to the window.
 * run follows a fixed order: it reads the reference speed, writes the rows through
 * BlockTableTransfer over a WriteCheckingLink, sends the start edge, then samples until a judged
 * end, a stop, a timeout or a lost link. After the start, every end restores the block selection
 * word. end_ is stored last, so a poll that sees an end already has every sample and result.
 * mutex_ guards only the pending samples shared with poll.
 */
#include "DriveRun.h"

#include "BlockTableTransfer.h"
#include "ControlWord.h"
#include "DriveParameters.h"
#include "StatusWordBits.h"
#include "TRefTabThread.h"

#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr int kReferenceSpeedParameter = 8;

} // namespace

// Rows before the list are rejected before the index is used, because the subtraction would wrap.
// An empty cell reads as 0, so FirstNonInteger passes it.
QString BlockRowCells::cell(int column, int row) const {
    const auto index = static_cast<std::size_t>(row - kFirstBlockRow);
    if (row < kFirstBlockRow || index >= rows_.size()) {
        return {};
    }
    if (column == 0) {
        return QString::number(row - 1);
    }
    const std::string& text = rows_[index][static_cast<std::size_t>(column - 1)];
    return text.empty() ? QStringLiteral("0") : QString::fromStdString(text);
}

std::optional<CellPosition> BlockRowCells::FirstNonInteger() const {
    for (int row = kFirstBlockRow; row < kFirstBlockRow + static_cast<int>(rows_.size()); ++row) {
        for (int column = 1; column < kColumns; ++column) {
            if (!CellInteger(cell(column, row))) {
                return CellPosition{column, row};
            }
        }
    }
    return std::nullopt;
}

int WriteCheckingLink::checked(int code, int result) {
    // Only the first failure is kept. onFailure_ raises the stop flag the transfer watches, so
    // writing ends there instead of going on to the remaining cells.
    if (result != 0 && !failed_) {
        failed_ = FailedWrite{code, result};
        if (onFailure_) {
            onFailure_();
        }
    }
    return result;
}

DriveRun::DriveRun(DriveLink& link, Setup setup, std::vector<BlockRow> rows)
    : link_(link), setup_(setup), rows_(std::move(rows)),
      selectionWord_(setup.ppo2 ? &PPO2::PZD6 : &PPO2::PZD2) {}

DriveRun::~DriveRun() {
    // stop comes first, so the task sees stopAsked_ and, after a start, the enable bit is already
    // off.
    stop();
    task_.reset();
}

bool DriveRun::IsFault(std::uint16_t statusWord) {
    return (statusWord & status_word::kFault) != 0;
}

void DriveRun::start() {
    task_ = std::make_unique<BackgroundTask>([this] { run(); });
    task_->resume();
}

void DriveRun::stop() {
    stopAsked_ = true;
    // Before the start only the flag is set. startDrive checks it under the bus lock, so a stop
    // between the two is not lost.
    if (started_) {
        link_.setControlWordBits(control_word::kEnableOperation, false);
    }
}

void DriveRun::finish() {
    if (task_) {
        task_->waitFor();
    }
}

void DriveRun::run() {
    // The same request as the Parameter tab's: a refusal or a missing answer is reported by the
    // drive link.
    const ParameterResult reference = link_.read(kReferenceSpeedParameter, 0, false);
    if (!reference.answered()) {
        refusal_.readResult = reference.result;
        end_ = End::NotStarted;
        return;
    }
    referenceSpeed_ = reference.value;

    TRefTabThread flags;
    WriteCheckingLink checking(link_, [&flags] { flags.setStopFlag(1); });
    BlockRowCells cells(rows_);
    BlockTableTransfer::Display display;
    display.progressText = [](const QString&) {};
    display.progress = [this](int, int position) { blocksWritten_ = position; };
    display.transferButtons = [](bool) {};
    // The transfer calls this between writes. It turns a user stop into the stop flag, after which
    // startDrive refuses and the run ends as NotStarted.
    display.processEvents = [this, &flags] {
        if (stopAsked_) {
            flags.setStopFlag(1);
        }
    };
    BlockTableTransfer transfer(
        checking, cells, [&flags] { return &flags; }, std::move(display));
    flags.setMode(TRefTabThread::kWriteTable);
    transfer.run(TRefTabThread::kWriteTable);
    if (checking.failedWrite()) {
        refusal_.write = checking.failedWrite();
        end_ = End::NotStarted;
        return;
    }
    if (!startDrive()) {
        end_ = End::NotStarted;
        return;
    }
    const End end = sample();
    // TargetReached leaves the drive as it stands, and a lost link cannot reach it. Every other
    // end clears the enable bit.
    if (end != End::TargetReached && end != End::ConnectionLost) {
        stopDrive();
    }
    link_.setOutgoingWord(selectionWord_, previousSelection_);
    if (end == End::Fault) {
        readFaultCode();
    }
    end_ = end;
}

bool DriveRun::startDrive() {
    namespace cw = control_word;
    const CriticalSectionLock lock = link_.hold();
    // Under the bus lock: a stop that comes later finds started_ set and clears the bit.
    if (stopAsked_) {
        return false;
    }
    previousSelection_ = link_.outgoing().*selectionWord_;
    // The block number goes in the high byte: block 3 gives 0x0300.
    link_.setOutgoingWord(selectionWord_, static_cast<std::int16_t>(setup_.block << 8));
    link_.setControlWord(
        cw::Toggle(cw::Set(link_.controlWord(), cw::kEnableOperation | cw::kNoIntermediateStop),
                   cw::kNewSetPoint));
    started_ = true;
    // The drive starts with the first bus cycle that carries the telegram, not when the
    // exchange returns: that may take a further cycle, and the readings would be drawn that much
    // early.
    startedAt_ = std::chrono::steady_clock::now();
    link_.exchangeProcessData();
    return true;
}

DriveRun::End DriveRun::sample() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (;;) {
        if (stopAsked_) {
            return End::Stopped;
        }
        ParameterResult read;
        PPO2 answer;
        {
            const CriticalSectionLock lock = link_.hold();
            // Both are taken under one lock, so the position and the status word come from the
            // same exchange.
            read = link_.read(drive_parameter::kActualPosition, 0, true);
            answer = link_.received();
        }
        const std::chrono::duration<double> time = std::chrono::steady_clock::now() - startedAt_;
        // A lost link ends the run at once. Any other unanswered read is retried after the pause,
        // still bounded by the timeout.
        if (read.result == DriveLink::kNotConnected) {
            return End::ConnectionLost;
        }
        if (read.answered()) {
            DriveSample s{time.count(), static_cast<double>(read.value), nan, nan,
                          static_cast<std::uint16_t>(answer.PZD1)};
            if (setup_.ppo2) {
                // Example: PZD4 = 8192 with a reference speed of 3000 gives 8192 × 3000 / 16384 =
                // 1500.
                s.speed = answer.PZD4 * referenceSpeed_ / 16384.0;
                s.current = answer.PZD5;
            }
            {
                const std::lock_guard lock(mutex_);
                // Queued before it is judged, so the reading that ends the run still reaches poll.
                pending_.push_back(s);
            }
            if (const End end = judge(s); end != End::Running) {
                return end;
            }
        }
        if (std::chrono::steady_clock::now() - startedAt_ > setup_.timeout) {
            return End::TimedOut;
        }
        std::this_thread::sleep_for(setup_.interval);
    }
}

DriveRun::End DriveRun::judge(const DriveSample& s) {
    if (IsFault(s.statusWord)) {
        return End::Fault;
    }
    const bool busy = (s.statusWord & status_word::kTraversingJobActive) != 0;
    const bool atTarget = (s.statusWord & status_word::kTargetReached) != 0;
    // taken_ stops a status word left at an earlier target from ending the run. A first reading
    // that is idle at target gives Running. Only a later such reading, after one busy or away from
    // target, gives TargetReached.
    if (busy || !atTarget) {
        taken_ = true;
    } else if (taken_) {
        return End::TargetReached;
    }
    return End::Running;
}

DriveRun::End DriveRun::poll(std::vector<DriveSample>& fresh) {
    // Read before the samples: the task hands over its last samples before it sets the end.
    const End end = end_.load();
    const std::lock_guard lock(mutex_);
    // The swap hands the queued samples to fresh; what fresh held comes back in pending_ and is
    // discarded.
    fresh.swap(pending_);
    pending_.clear();
    return end;
}

void DriveRun::stopDrive() {
    const CriticalSectionLock lock = link_.hold();
    link_.setControlWordBits(control_word::kEnableOperation, false);
    link_.exchangeProcessData();
}

void DriveRun::readFaultCode() {
    const CriticalSectionLock lock = link_.hold();
    // The fault memory is addressed by the number of the newest fault.
    const ParameterResult number = link_.read(drive_parameter::kFaultNumber, 0, true);
    if (number.answered()) {
        const ParameterResult fault = link_.read(
            drive_parameter::kFaultMemory, static_cast<std::int16_t>(number.value & 0xFFFF), true);
        if (fault.answered()) {
            faultCode_ = fault.value;
        }
    }
}
