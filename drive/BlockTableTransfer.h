#pragma once

#include "BlockTable.h"

#include <QString>

#include <cstdint>
#include <functional>

class DriveLink;
class TRefTabThread;

// The block-table transfers between the grid and the drive's parameter 20, cell by cell on the
// user-interface thread, as the block-table thread dispatches them. The thread's flags carry the
// state: the stop flag ends a transfer after the current cell, and the transfer sets the done flag
// and the final mode when it ends.
class BlockTableTransfer {
public:
    // Selects the block whose values subindexes 2 to 8 of parameter 20 then carry.
    static constexpr int kSelectBlockCode = 2001;
    static constexpr int kBlockTable = 20;
    static constexpr int kSelectionPauseMs = 100;

    struct Display {
        std::function<void(const QString&)> progressText;
        std::function<void(int maximum, int position)> progress;
        // true while a transfer runs: read, write and clear off, cancel on.
        std::function<void(bool running)> transferButtons;
        // Lets the window and its Stop buttons work between two cells.
        std::function<void()> processEvents;
    };

    // thread is asked for anew at every cell: the program may end (and the thread go) while
    // events are processed in between.
    BlockTableTransfer(DriveLink& link, BlockCells& cells, std::function<TRefTabThread*()> thread,
                       Display display);

    // Runs the transfer of the mode (TRefTabThread::kReadTable or kWriteTable).
    void run(std::int32_t mode);

    // "<direction> Spalte <column> Zeile <block>" in the UI language.
    static QString ProgressText(bool write, int column, int row);

private:
    // False when the thread is gone or asked to terminate: the transfer then ends at once.
    bool alive() const;
    // The pause after a block selection, with the window kept alive.
    bool pauseAfterSelection();

    DriveLink& link_;
    BlockCells& cells_;
    std::function<TRefTabThread*()> thread_;
    Display display_;
};
