/*
 * Works on the block grid through the BlockCells interface alone: checking and numbering cells,
 * moving and clearing block rows, saving and opening the .ref file, copying and pasting
 * tab-separated text, and editing mode-word bits. The functions that change cells limit themselves
 * to rows kFirstBlockRow up to kRows-1, so none of them touches the title and unit rows. Missing
 * cells are carried through the missing and setMissing pair: MoveBlockRow moves them, Save leaves
 * their keys out, and Open creates them.
 */
#include "BlockTable.h"

#include "AtomicFile.h"
#include "IniFile.h"

#include <QFileInfo>

#include <vector>

std::optional<std::int32_t> CellInteger(const QString& text) {
    bool ok = false;
    // Base-10 parse after trimming: " 42 " gives 42, while "", "4.2", "0x10" or a number outside
    // the int range give nothing.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

std::optional<CellPosition> FirstNonIntegerCell(const BlockCells& cells) {
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows; ++row) {
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            // Column 0 is checked too, and an empty cell counts as not an integer here, unlike in
            // Save.
            if (!CellInteger(cells.cell(column, row))) {
                return CellPosition{column, row};
            }
        }
    }
    return std::nullopt;
}

void NumberBlocks(BlockCells& cells) {
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows; ++row) {
        // Row 2 becomes block 1 and row 21 becomes block 20.
        cells.setCell(0, row, QString::number(row - 1));
    }
}

void MoveBlockRow(BlockCells& cells, int from, int to) {
    const auto blockRow = [](int row) {
        return row >= BlockCells::kFirstBlockRow && row < BlockCells::kRows;
    };
    // Rows outside the block rows, or a move onto itself, leave the cells untouched.
    if (!blockRow(from) || !blockRow(to) || from == to) {
        return;
    }
    struct Cell {
        QString text;
        bool missing;
    };
    // Text and missing flag travel together, so a missing cell stays missing after the move.
    const auto take = [&cells](int column, int row) {
        return Cell{cells.cell(column, row), cells.missing(column, row)};
    };
    const auto put = [&cells](int column, int row, const Cell& cell) {
        if (cell.missing) {
            cells.setMissing(column, row);
        } else {
            cells.setCell(column, row, cell.text);
        }
    };
    std::vector<Cell> moved;
    for (int column = 0; column < BlockCells::kColumns; ++column) {
        moved.push_back(take(column, from));
    }
    const int step = to > from ? 1 : -1;
    // Shifts the rows in between by one toward from: moving row 2 to row 4 copies row 3 into 2 and
    // row 4 into 3, then puts the saved row 2 into 4.
    for (int row = from; row != to; row += step) {
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            put(column, row, take(column, row + step));
        }
    }
    for (int column = 0; column < BlockCells::kColumns; ++column) {
        put(column, to, moved[static_cast<std::size_t>(column)]);
    }
    // Column 0 moved with its row, so the numbers are written again in row order.
    NumberBlocks(cells);
}

void ClearBlocks(BlockCells& cells) {
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows; ++row) {
        // Starts at column 1, leaving the block numbers; setCell also ends any missing mark.
        for (int column = 1; column < BlockCells::kColumns; ++column) {
            cells.setCell(column, row, QStringLiteral("0"));
        }
    }
}

namespace ref_file {

namespace {

QString Key(int row, int column) {
    // Row 2, column 0 gives the key "2/0".
    return QStringLiteral("%1/%2").arg(row).arg(column);
}

} // namespace

QString WithExtension(const QString& fileName) {
    const QFileInfo info(fileName);
    // The suffix is the text after the last dot: "blocks" and "blocks." both give "blocks.ref",
    // and "a.tar.txt" gives "a.tar.ref".
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) {
        return fileName.endsWith(QLatin1Char('.')) ? fileName + QStringLiteral("ref")
                                                   : fileName + QStringLiteral(".ref");
    }
    return fileName.left(fileName.size() - suffix.size()) + QStringLiteral("ref");
}

SaveResult Save(const BlockCells& cells, const QString& fileName, CellPosition* badCell,
                QString* error) {
    // An empty cell is stored as 0; anything else must be an integer before a byte is written.
    std::optional<CellPosition> bad;
    // The outer condition stops after the inner break, so bad holds the first offending cell, row
    // by row.
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows && !bad; ++row) {
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            const QString text = cells.cell(column, row);
            if (!text.trimmed().isEmpty() && !CellInteger(text)) {
                bad = CellPosition{column, row};
                break;
            }
        }
    }
    if (bad) {
        if (badCell) {
            *badCell = *bad;
        }
        return SaveResult::NotInteger;
    }
    // Built from the cells alone: merging into the old file would keep its foreign keys and
    // sections, and with them values the next open would bring back.
    QByteArray text = QByteArray("[") + kSection + "]\r\n";
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows; ++row) {
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            if (cells.missing(column, row)) {
                continue;
            }
            // A blank cell passed the check but does not parse, so value_or writes it as 0.
            text += Key(row, column).toLatin1() + '=' +
                    QByteArray::number(CellInteger(cells.cell(column, row)).value_or(0)) + "\r\n";
        }
    }
    return AtomicFile::writeFile(fileName, text, error) ? SaveResult::Saved
                                                        : SaveResult::WriteFailed;
}

bool Open(BlockCells& cells, const QString& fileName) {
    const IniFile file(fileName);
    const QString section = QString::fromLatin1(kSection);
    const QStringList keys = file.keys(section);
    const auto holds = [&keys](int row, int column) {
        return keys.contains(Key(row, column), Qt::CaseInsensitive);
    };
    bool anyKey = false;
    // The first pass only looks for any block key; a file without one returns before a single cell
    // is changed.
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows && !anyKey; ++row) {
        for (int column = 0; column < BlockCells::kColumns && !anyKey; ++column) {
            anyKey = holds(row, column);
        }
    }
    if (!anyKey) {
        return false;
    }
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows; ++row) {
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            if (holds(row, column)) {
                // The text is set as read, without checking; a non-integer surfaces later in
                // FirstNonIntegerCell or Save.
                cells.setCell(column, row, file.readString(section, Key(row, column), {}));
            } else {
                cells.setMissing(column, row);
            }
        }
    }
    return true;
}

} // namespace ref_file

namespace block_clipboard {

QString Copy(const BlockCells& cells, int left, int top, int right, int bottom) {
    QStringList lines;
    for (int row = top; row <= bottom; ++row) {
        QStringList fields;
        for (int column = left; column <= right; ++column) {
            fields << cells.cell(column, row);
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    // Every line, the last included, ends with a line break, and the cells of a row are joined by
    // tabs.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int Paste(BlockCells& cells, int left, int top, const QString& text) {
    QString normalised = text;
    // Windows line breaks become plain ones first, so no field keeps a carriage return.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A spreadsheet ends its last row with a line break.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    int set = 0;
    for (int line = 0; line < lines.size(); ++line) {
        const int row = top + line;
        // Lines that land on the title rows or past the last block row are skipped and not
        // counted.
        if (row < BlockCells::kFirstBlockRow || row >= BlockCells::kRows) {
            continue;
        }
        const QStringList fields = lines[line].split(QLatin1Char('\t'));
        for (int field = 0; field < fields.size(); ++field) {
            const int column = left + field;
            // Fields that land on column 0 or past the last value column are skipped, so the block
            // numbers never change.
            if (column < 1 || column >= BlockCells::kColumns) {
                continue;
            }
            // Pasting "1\t2\n3\t4\n" at column 1, row 2 sets four cells and returns 4.
            cells.setCell(column, row, fields[field].trimmed());
            ++set;
        }
    }
    return set;
}

} // namespace block_clipboard

QStringList BlockHintLines(bool english) {
    if (english) {
        return {QStringLiteral("Attention!"),
                QStringLiteral("Rows 0-3 are no blocks of the traversing blocks!"),
                QStringLiteral("Block 1:Jogging-"),
                QStringLiteral("Block 2:Jogging+"),
                QStringLiteral("Block 3:Backlash compensation"),
                QStringLiteral("Block 4:Target position")};
    }
    return {QStringLiteral("Achtung!"),
            QString::fromUtf8("Zeilen 0-3 sind keine Blöcke der Fahrdatensätze!"),
            QStringLiteral("Zeile 1:Tippen-"),
            QStringLiteral("Zeile 2:Tippen+"),
            QStringLiteral("Zeile 3:Spielausgleich"),
            QStringLiteral("Zeile 4:Zeilenmodus")};
}

namespace block_mode {

namespace {

constexpr std::int32_t kAbsolute = 0x01;
constexpr std::int32_t kRelative = 0x02;
constexpr std::int32_t kWholeTaskTime = 0x10;
constexpr std::int32_t kStopAfterBlock = 0x20;

// Sets or clears only the given bits and keeps the rest: WithBits(0x21, 0x20, false) gives 0x01.
std::int32_t WithBits(std::int32_t mode, std::int32_t bits, bool on) {
    return on ? (mode | bits) : (mode & ~bits);
}

} // namespace

Controller ControllerOf(std::int32_t mode) {
    // Absolute wins when both controller bits are set, so mode 0x03 reads as AbsolutePosition;
    // with neither bit set the controller is Speed.
    if (mode & kAbsolute) {
        return Controller::AbsolutePosition;
    }
    return (mode & kRelative) ? Controller::RelativePosition : Controller::Speed;
}

std::int32_t WithController(std::int32_t mode, Controller controller) {
    // Both controller bits are cleared first: mode 0x23 with RelativePosition gives 0x22, and with
    // Speed gives 0x20.
    const std::int32_t rest = mode & ~(kAbsolute | kRelative);
    switch (controller) {
    case Controller::AbsolutePosition:
        return rest | kAbsolute;
    case Controller::RelativePosition:
        return rest | kRelative;
    case Controller::Speed:
        break;
    }
    return rest;
}

bool WholeTaskTime(std::int32_t mode) {
    return (mode & kWholeTaskTime) != 0;
}

std::int32_t WithWholeTaskTime(std::int32_t mode, bool on) {
    return WithBits(mode, kWholeTaskTime, on);
}

bool StopsAfterBlock(std::int32_t mode) {
    return (mode & kStopAfterBlock) != 0;
}

std::int32_t WithStopAfterBlock(std::int32_t mode, bool on) {
    return WithBits(mode, kStopAfterBlock, on);
}

QString LabelText(std::int32_t mode) {
    // The unsigned cast makes a negative mode print as eight hex digits; mode 0x5 shows as "Mode:
    // 0x05".
    return QStringLiteral("Mode: 0x") +
           QString::number(static_cast<std::uint32_t>(mode), 16).toUpper().rightJustified(2, u'0');
}

} // namespace block_mode
