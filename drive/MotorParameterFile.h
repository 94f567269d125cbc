#pragma once

#include "MotorParameterTable.h"

#include <QString>

#include <optional>
#include <vector>

// The ".mot" file: INI text with one section "MotValue" and one key per motor parameter (its
// name stem), holding the edit's text as typed, in table order.
namespace MotorParameterFile {

inline constexpr const char* kExtension = "mot";
inline constexpr const char* kSection = "MotValue";

enum class LoadStatus { Loaded, Unreadable, NotMotorFile };

struct Loaded {
    LoadStatus status = LoadStatus::Unreadable;
    // One per table entry; none where the file lacks the key.
    std::vector<std::optional<QString>> texts;
};

// A file that cannot be read, or that has no "MotValue" section, gives no texts.
Loaded Load(const QString& path, const MotorParameterTable& table);

struct SaveOutcome {
    bool saved = false;
    // The first entry whose text is neither empty nor an integer; nothing was written then.
    std::optional<int> invalidEntry;
    // Why the file could not be written; the file on disk is then unchanged.
    QString error;
};

// Checks every text, then writes the whole file through a temporary file renamed into place.
SaveOutcome Save(const QString& path, const MotorParameterTable& table,
                 const std::vector<QString>& texts);

} // namespace MotorParameterFile
