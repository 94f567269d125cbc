#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The ".kvd" parameter file of the parameter list: one section "Parameter", one key per row with
// a value (its number), the value as a decimal integer.
namespace parameter_file {

// The dialog filter of the list's save and open dialogs.
QString dialogFilter();

// The name a save writes to: an extension other than ".kvd" is replaced by it, a name without
// one gets it ("liste.txt" and "liste" both give "liste.kvd").
QString kvdFileName(const QString& chosen);

// Whether a chosen name may be opened as a parameter file: it must contain ".kvd".
bool openableName(const QString& path);

// Rows to save: the row's number and the text of its value cell.
using Row = std::pair<int, QString>;

// Writes the rows whose text is neither empty nor a single blank. Every such text must be a
// decimal integer: the first that is not is named in the error and nothing is written. The file
// is written to a temporary file and renamed into place, so a failed save leaves any earlier file
// as it was.
bool save(const QString& path, const std::vector<Row>& rows, QString* error);

// A file's values by row number.
using Values = std::map<int, std::int32_t>;

// Reads a parameter file; nothing and the reason when the file cannot be read, has no section
// "Parameter", or holds a value that is not an integer.
std::optional<Values> load(const QString& path, QString* error);

} // namespace parameter_file
