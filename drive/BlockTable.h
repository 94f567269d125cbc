#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The traversing-block grid as text cells, the way the "Fahrdatensätze" tab shows it: row 0 the
// titles, row 1 the units, rows 2 to 21 blocks 1 to 20; column 0 the block number, columns 1 to 7
// the block's values (parameter 20, subindexes 2 to 8). The tab's grid implements it; the
// transfers, the file format and the clipboard work on it without widgets.
class BlockCells {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 22;
    static constexpr int kFirstBlockRow = 2;
    static constexpr int kBlockCount = kRows - kFirstBlockRow;
    // Column of the mode word.
    static constexpr int kModeColumn = 3;

    virtual ~BlockCells() = default;
    virtual QString cell(int column, int row) const = 0;
    // The cell holds the text from now on, and with it a value of its own (no longer missing).
    virtual void setCell(int column, int row, const QString& text) = 0;
    // A cell an opened file held no value for: it shows ref_file::kMissingValue, is marked, and is
    // never sent to the drive nor saved as a value.
    virtual bool missing(int column, int row) const = 0;
    virtual void setMissing(int column, int row) = 0;
};

// A cell's text as the drive's 32-bit value: a decimal integer, blanks around allowed.
std::optional<std::int32_t> CellInteger(const QString& text);

struct CellPosition {
    int column;
    int row;
};

// The first block cell (row by row) that does not hold an integer.
std::optional<CellPosition> FirstNonIntegerCell(const BlockCells& cells);

// Column 0 of the block rows numbered 1 to 20.
void NumberBlocks(BlockCells& cells);
// Moves block row from to row to (the rows between shift by one) and numbers the blocks again.
// Title and unit rows never move; a missing cell moves as missing.
void MoveBlockRow(BlockCells& cells, int from, int to);
// Every value cell of the block rows set to "0".
void ClearBlocks(BlockCells& cells);

// The ".ref" block-table file: section "RefValue", one key "row/column" per block cell.
namespace ref_file {

inline constexpr const char* kSection = "RefValue";
// What a cell shows when its key is missing from an opened file.
inline constexpr const char* kMissingValue = "999999999";

// A saved file's name: a name without extension gets ".ref", any other extension is replaced.
QString WithExtension(const QString& fileName);

enum class SaveResult { Saved, NotInteger, WriteFailed };
// Checks every cell first and writes nothing when one is not an integer (badCell names it);
// otherwise writes the whole file at once, so the file on disk is either the old or the new one.
// The file holds the table and nothing else: whatever the old file held is gone, and a missing
// cell stays missing (its key is left out).
SaveResult Save(const BlockCells& cells, const QString& fileName, CellPosition* badCell,
                QString* error);

// False when the file holds no block table (no "RefValue" section or none of its keys); the cells
// are then left as they were. A cell whose key is missing is set missing.
bool Open(BlockCells& cells, const QString& fileName);

} // namespace ref_file

// Cell ranges as tab-separated lines, the way spreadsheets copy and paste them.
namespace block_clipboard {

// The cells of columns left..right in rows top..bottom.
QString Copy(const BlockCells& cells, int left, int top, int right, int bottom);
// Pastes the text's lines and columns from the cell (left, top) on, clipped to the block rows and
// the value columns (the block numbers keep their order). Returns the number of cells set.
int Paste(BlockCells& cells, int left, int top, const QString& text);

} // namespace block_clipboard

// The hint on blocks 1 to 4, whose roles are fixed in the drive.
QStringList BlockHintLines(bool english);

// The bits of a block's mode word that the mode editor sets; every other bit is kept.
namespace block_mode {

enum class Controller { Speed, AbsolutePosition, RelativePosition };

Controller ControllerOf(std::int32_t mode);
std::int32_t WithController(std::int32_t mode, Controller controller);
// Bit 4: the time counts the whole task instead of the time after it.
bool WholeTaskTime(std::int32_t mode);
std::int32_t WithWholeTaskTime(std::int32_t mode, bool on);
// Bit 5: stop after this block instead of going on with the next.
bool StopsAfterBlock(std::int32_t mode);
std::int32_t WithStopAfterBlock(std::int32_t mode, bool on);
// "Mode: 0x" and the mode in upper-case hexadecimal, at least two digits.
QString LabelText(std::int32_t mode);

} // namespace block_mode
