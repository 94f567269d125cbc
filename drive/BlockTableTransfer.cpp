/*
 * Carries out a block-table read or write on the block-table thread, cell by cell over the block
 * rows of a BlockCells copy. Column 0 of each row selects the block in the drive, and the later
 * columns are written with, or read into, that block's values. Each progress step, button state
 * and end goes out through Display callbacks. run clears the Outcome, and runCells fills it with
 * the refused writes and the first missing cell before it sets the thread's end flags and mode.
 */
#include "BlockTableTransfer.h"

#include "DriveLink.h"
#include "ParameterTransaction.h"
#include "TRefTabThread.h"
#include "Texts.h"
#include "UiEvents.h"

#include <chrono>

BlockTableTransfer::BlockTableTransfer(DriveLink& link, BlockCells& cells,
                                       std::function<TRefTabThread*()> thread, Display display)
    : link_(link), cells_(cells), thread_(std::move(thread)), display_(std::move(display)) {}

// Rows are shown as row - 1, so column 3 of grid row 4 yields the numbers 3 and 3.
QString BlockTableTransfer::ProgressText(bool write, int column, int row) {
    return Texts::text(write ? "write" : "read") + QLatin1Char(' ') + Texts::text("Spalte") +
           QLatin1Char(' ') + QString::number(column) + QLatin1Char(' ') + Texts::text("Zeile") +
           QLatin1Char(' ') + QString::number(row - 1);
}

QString BlockTableTransfer::EndText(bool stopped, const Outcome& outcome) {
    const QString status = Texts::text(stopped ? "Stop" : "Finish");
    // Without a refused write the text is only the status; otherwise the count, row - 1 and column
    // fill the message in that order.
    if (!outcome.firstNotWritten) {
        return status;
    }
    return status + QStringLiteral(": ") +
           Texts::text("RefNotWritten")
               .arg(outcome.notWritten)
               .arg(outcome.firstNotWritten->row - 1)
               .arg(outcome.firstNotWritten->column);
}

QString BlockTableTransfer::MissingValueText(CellPosition cell) {
    return Texts::text("RefMissingValue").arg(cell.row - 1).arg(cell.column);
}

bool BlockTableTransfer::alive() const {
    // A null or terminated thread ends the transfer without any further use of the thread.
    const TRefTabThread* thread = thread_();
    return thread && !thread->terminated();
}

// Waits up to kSelectionPauseMs, checking every millisecond. It returns false only when the thread
// is gone; a stop only cuts the wait short, and the caller's next check acts on it.
bool BlockTableTransfer::pauseAfterSelection() {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kSelectionPauseMs);
    while (std::chrono::steady_clock::now() < end) {
        if (!alive()) {
            return false;
        }
        if (thread_()->stopFlag() != 0) {
            break;
        }
        SleepMilliseconds(1);
    }
    return true;
}

void BlockTableTransfer::run(std::int32_t mode) {
    // The outcome covers only this run, which EndText and the missing-value box rely on.
    outcome_ = {};
    runCells(mode == TRefTabThread::kWriteTable);
    display_.transferButtons(false);
}

void BlockTableTransfer::runCells(bool write) {
    const auto written = [this](int result, int column, int row) {
        // The post-increment compares the old count, so only the first refusal records its cell:
        // refusals at (2,3) and (4,5) give a count of 2 and a first cell of (2,3).
        if (result != 0 && outcome_.notWritten++ == 0) {
            outcome_.firstNotWritten = CellPosition{column, row};
        }
    };
    display_.progress(BlockCells::kRows - 1, 0);
    display_.transferButtons(true);
    bool ended = false;
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows && !ended; ++row) {
        const std::int32_t block = row - 1;
        // After a refused selection the drive still points at another block; its values must
        // not land there, so the block's values count as not written and none is sent.
        bool selectionRefused = false;
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            if (!alive()) {
                return;
            }
            display_.progressText(ProgressText(write, column, row));
            // The stop flag is checked before each cell. kStopped keeps the final mode from
            // becoming kFinished.
            if (thread_()->stopFlag() != 0) {
                thread_()->setMode(TRefTabThread::kStopped);
                break;
            }
            std::optional<std::int32_t> value;
            if (write) {
                // An empty, non-integer or missing cell ends the whole transfer there.
                if (cells_.missing(column, row)) {
                    outcome_.missingValue = CellPosition{column, row};
                    ended = true;
                    break;
                }
                value = CellInteger(cells_.cell(column, row));
                if (!value) {
                    ended = true;
                    break;
                }
            }
            display_.processEvents();
            if (!alive()) {
                return;
            }
            if (write && selectionRefused) {
                written(1, column, row);
            } else if (column == 0) {
                // The selection is sent for reads too, but only a write counts its result.
                const int result = link_.write(kSelectBlockCode, block);
                if (write) {
                    written(result, column, row);
                    selectionRefused = result != 0;
                }
                if (!pauseAfterSelection()) {
                    return;
                }
            } else if (write) {
                // Column c is written with code kSelectBlockCode + c, so column 3 uses
                // kSelectBlockCode + 3.
                written(link_.write(kSelectBlockCode + column, *value), column, row);
            } else {
                PPO2 answer;
                {
                    // The read and the taking of its answer happen under one hold of the link.
                    const CriticalSectionLock lock = link_.hold();
                    if (link_.read(kBlockTable, column + 1, false).result ==
                        kTransactionCancelled) {
                        // The cell is still filled; the stop takes effect at the next check.
                        thread_()->setStopFlag(1);
                    }
                    answer = link_.received();
                }
                // After a failed read the last received telegram still holds the previous value.
                const std::int32_t received =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(answer.PWE1) << 16 |
                                              static_cast<std::uint16_t>(answer.PWE2));
                // PWE1 gives the high 16 bits and PWE2 the low ones: 0x0001 and 0x0002 give 65538,
                // and 0xFFFF and 0xFFFE give -2.
                cells_.setCell(column, row, QString::number(received));
            }
        }
        if (!alive()) {
            return;
        }
        display_.progress(BlockCells::kRows - 1, row);
        if (thread_()->stopFlag() != 0) {
            thread_()->setMode(TRefTabThread::kStopped);
            break;
        }
    }
    // Reached only while the thread is alive; an early return above leaves the flags and mode
    // unchanged.
    TRefTabThread& thread = *thread_();
    thread.setDoneFlag(1);
    if (thread.mode() != TRefTabThread::kStopped) {
        thread.setMode(TRefTabThread::kFinished);
    }
    thread.setStopFlag(0);
}
