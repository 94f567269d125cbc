#include "DriveRun.h"

#include "ControlWord.h"
#include "DriveParameters.h"
#include "StatusWordBits.h"

#include <cmath>
#include <limits>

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
    if (result != 0 && !failed_) {
        failed_ = FailedWrite{code, result};
        if (onFailure_) {
            onFailure_();
        }
    }
    return result;
}

DriveRun::DriveRun(DriveLink& link, Setup setup)
    : link_(link), setup_(setup), selectionWord_(setup.ppo2 ? &PPO2::PZD6 : &PPO2::PZD2) {}

DriveRun::~DriveRun() {
    ending_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
}

bool DriveRun::IsFault(std::uint16_t statusWord) {
    return (statusWord & status_word::kFault) != 0;
}

void DriveRun::start() {
    namespace cw = control_word;
    {
        const CriticalSectionLock lock = link_.hold();
        previousSelection_ = link_.outgoing().*selectionWord_;
        link_.setOutgoingWord(selectionWord_, static_cast<std::int16_t>(setup_.block << 8));
        link_.setControlWord(
            cw::Toggle(cw::Set(link_.controlWord(), cw::kEnableOperation | cw::kNoIntermediateStop),
                       cw::kNewSetPoint));
        link_.exchangeProcessData();
    }
    started_ = std::chrono::steady_clock::now();
    reader_ = std::thread([this] { sample(); });
}

void DriveRun::sample() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    while (!ending_) {
        ParameterResult read;
        PPO2 answer;
        {
            const CriticalSectionLock lock = link_.hold();
            read = link_.read(drive_parameter::kActualPosition, 0, true);
            answer = link_.received();
        }
        const std::chrono::duration<double> time = std::chrono::steady_clock::now() - started_;
        if (read.result == DriveLink::kNotConnected) {
            connectionLost_ = true;
            return;
        }
        if (read.answered()) {
            DriveSample s{time.count(), static_cast<double>(read.value), nan, nan,
                          static_cast<std::uint16_t>(answer.PZD1)};
            if (setup_.ppo2) {
                s.speed = answer.PZD4 * setup_.referenceSpeed / 16384.0;
                s.current = answer.PZD5;
            }
            const std::lock_guard lock(mutex_);
            pending_.push_back(s);
        }
        std::this_thread::sleep_for(setup_.interval);
    }
}

DriveRun::End DriveRun::poll(std::vector<DriveSample>& fresh) {
    {
        const std::lock_guard lock(mutex_);
        fresh.swap(pending_);
        pending_.clear();
    }
    for (const DriveSample& s : fresh) {
        if (IsFault(s.statusWord)) {
            return End::Fault;
        }
        const bool busy = (s.statusWord & status_word::kTraversingJobActive) != 0;
        const bool atTarget = (s.statusWord & status_word::kTargetReached) != 0;
        if (busy || !atTarget) {
            taken_ = true;
        } else if (taken_) {
            return End::TargetReached;
        }
    }
    if (connectionLost_) {
        return End::ConnectionLost;
    }
    if (std::chrono::steady_clock::now() - started_ > setup_.timeout) {
        return End::TimedOut;
    }
    return End::Running;
}

void DriveRun::stopDrive() {
    const CriticalSectionLock lock = link_.hold();
    link_.setControlWordBits(control_word::kEnableOperation, false);
    link_.exchangeProcessData();
}

void DriveRun::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    ending_ = true;
    if (reader_.joinable()) {
        reader_.join();
    }
    link_.setOutgoingWord(selectionWord_, previousSelection_);
}
