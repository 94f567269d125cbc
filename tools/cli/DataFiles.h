#pragma once

#include <QString>

#include <optional>
#include <vector>

class BlockCells;
class MotorParameterTable;

// Reading the block-table (.ref) and motor-parameter (.mot) files for a transfer to the drive.
// The program's windows let the user mend a cell after opening a file; at the command line the
// file goes to the drive as it is, so a file with a missing or non-integer value is refused
// before anything is sent, with the place named.
namespace data_files {

struct Problem {
    enum class Kind { Unreadable, NoSection, MissingKey, NotInteger };
    Kind kind = Kind::Unreadable;
    // The key that is missing or holds the bad value.
    QString key;
    // NotInteger: the text found and its line (from 1).
    QString value;
    int line = 0;
};

// The message for the problem in the UI language, beginning with the file's name (and the line).
QString Describe(const Problem& problem, const QString& path);

// Every block cell of rows 2 to 21 set from the file.
std::optional<Problem> LoadBlocks(const QString& path, BlockCells& cells);

// One text per table entry; an empty text stands for 0, as in the motor-parameter tab.
std::optional<Problem> LoadMotorTexts(const QString& path, const MotorParameterTable& table,
                                      std::vector<QString>& texts);

} // namespace data_files
