#pragma once

#include "ParameterCatalogue.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class DriveLink;

// The reads and writes of the parameter list, one parameter after the other, without widgets.
namespace parameter_list {

// Called before each parameter with its position in the run and its row number; returning
// false stops the run there (the user cancelled between parameters).
using Step = std::function<bool(int position, int number)>;

struct ReadOutcome {
    // The answered values by row number.
    std::map<int, std::int32_t> values;
    // Rows the drive did not answer or refused.
    std::vector<int> failed;
    bool cancelled = false;
    // The user cancelled the time-out box of a read (the list then closes), or there is no
    // connection; the run ended there.
    bool abandoned = false;
};

// Reads every row that has a value: a parameter by its number, an array element by its
// parameter number with its subindex in IND. Each read and the look at its answer happen under
// one hold of the bus lock, so the answer is the read's own.
ReadOutcome Read(DriveLink& link, const std::vector<CatalogueEntry>& rows, const Step& step);

struct Write {
    int number;
    std::int32_t value;
    bool operator==(const Write&) const = default;
};

// Which rows a write sends: rows the markers allow (see CatalogueEntry::writable), with a value
// text that is a decimal integer, limited to the given numbers when there are any. Value texts
// by row number; a row without one, with "" or " " is left out.
struct WritePlan {
    std::vector<Write> writes;
    // Numbers of writable rows whose text is not an integer.
    std::vector<int> invalid;
};
WritePlan PlanWrite(const std::vector<CatalogueEntry>& rows, const std::map<int, QString>& texts,
                    bool passwordEntered, const std::optional<std::vector<int>>& onlyNumbers);

struct WriteOutcome {
    std::vector<int> written;
    // Writes the drive did not answer or refused.
    std::vector<int> failed;
    // Writes a cancel or a lost connection left out.
    std::vector<int> notSent;
    bool cancelled = false;
    // The access code went first and was not answered.
    bool accessCodeFailed = false;
};

// Writes the plan; with an access code, that goes to parameter 920 first. A failed write does not
// stop the run; no connection does (the rest counts as not sent).
WriteOutcome Execute(DriveLink& link, const std::vector<Write>& writes,
                     std::optional<std::int32_t> accessCode, const Step& step);

} // namespace parameter_list
