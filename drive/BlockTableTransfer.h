#pragma once

#include "BlockTable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class DriveLink;
class TRefTabThread;

// The block-table transfers between the cells and the drive's parameter 20, cell by cell on the
// thread that runs them (the block-table thread for the tab, so the window never waits for the
// bus). The thread's flags carry the state: the stop flag ends a transfer after the current cell
// (or the pause after a block selection), and the transfer sets the done flag and the final mode
// when it ends.
class BlockTableTransfer {
public:
    // Selects the block whose values subindexes 2 to 8 of parameter 20 then carry.
    static constexpr int kSelectBlockCode = 2001;
    static constexpr int kBlockTable = 20;
    static constexpr int kSelectionPauseMs = 100;

    // Called on the transfer's thread; a window hands them on to its own thread.
    struct Display {
        std::function<void(const QString&)> progressText;
        std::function<void(int maximum, int position)> progress;
        // true while a transfer runs: read, write and clear off, cancel on. false comes on every
        // end, also when the program ends the transfer.
        std::function<void(bool running)> transferButtons;
        // Between two cells: a caller may set the stop flag there.
        std::function<void()> processEvents;
    };

    // thread is asked for anew at every cell: the program may end (and the thread go) while
    // events are processed in between.
    BlockTableTransfer(DriveLink& link, BlockCells& cells, std::function<TRefTabThread*()> thread,
                       Display display);

    // What the last transfer could not do.
    struct Outcome {
        // Writes the drive did not take (refused or left unanswered), and the first one's cell.
        int notWritten = 0;
        std::optional<CellPosition> firstNotWritten;
        // The missing cell the write ended at.
        std::optional<CellPosition> missingValue;
    };

    // Runs the transfer of the mode (TRefTabThread::kReadTable or kWriteTable).
    void run(std::int32_t mode);
    const Outcome& outcome() const { return outcome_; }

    // "<direction> Spalte <column> Zeile <block>" in the UI language.
    static QString ProgressText(bool write, int column, int row);
    // The status at the end of a transfer: "Finish" or "Stop", followed by the writes the drive
    // did not take, if any.
    static QString EndText(bool stopped, const Outcome& outcome);
    // Why the write ended at a missing cell, naming it.
    static QString MissingValueText(CellPosition cell);

private:
    // False when the thread is gone or asked to terminate: the transfer then ends at once.
    bool alive() const;
    // The pause after a block selection; a stop ends it early.
    bool pauseAfterSelection();
    void runCells(bool write);

    DriveLink& link_;
    BlockCells& cells_;
    std::function<TRefTabThread*()> thread_;
    Display display_;
    Outcome outcome_;
};
