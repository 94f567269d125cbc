#pragma once

#include "MotorParameterTable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class DriveLink;

// The motor parameter set on the drive: every motor parameter is an element of parameter 300
// whose IND names it. Also the service commands that go through 300, 920, 970 and 971.
namespace MotorParameterSet {

// Called with the table position before each access, for the progress bar.
using Progress = std::function<void(int position)>;
// Asked before each access: true ends the run there (the user pressed Stop).
using Stopped = std::function<bool()>;

// The value an entry's text stands for: an empty text 0, a decimal integer (blanks around
// allowed) its value, anything else none.
std::optional<std::int32_t> ValueOf(const QString& text);

// Reads the set in table order. An entry whose read was not answered has no value. A stopped
// read gives the values of the entries before the stop only.
std::vector<std::optional<std::int32_t>> Read(DriveLink& link, const MotorParameterTable& table,
                                              const Progress& progress,
                                              const Stopped& stopped = {});

struct WriteOutcome {
    // The first entry whose text is not an integer; nothing was written then.
    std::optional<int> invalidEntry;
    // Table positions of the entries the drive did not take (time-out or refusal), in table
    // order; the others were written.
    std::vector<int> failedEntries;
    // The first entry a stop left unsent; it and the entries after it were not written.
    std::optional<int> stoppedAt;
};

// Writes the set from the texts of the entries (one per table entry, an empty text writes 0).
// All texts are checked first, so the drive never gets half a set.
WriteOutcome Write(DriveLink& link, const MotorParameterTable& table,
                   const std::vector<QString>& texts, const Progress& progress,
                   const Stopped& stopped = {});

// The motor parameter number of the referencing command and its two commands.
inline constexpr int kReferencingCommand = 653;
inline constexpr std::int32_t kStartReferencing = 16;
inline constexpr std::int32_t kStoreReference = 10;

// Writes a referencing command and reads the command element back.
void Reference(DriveLink& link, std::int32_t command);

// The factory setting (971) and the erase of the drive's memory (970): each a fixed sequence of
// writes, the command framed by the neutral value.
void RestoreFactorySetting(DriveLink& link);
void ResetEeprom(DriveLink& link);

// Writes the access code to parameter 920; with readBack the drive's answer is read afterwards.
void WriteAccessCode(DriveLink& link, std::int32_t code, bool readBack);

} // namespace MotorParameterSet
