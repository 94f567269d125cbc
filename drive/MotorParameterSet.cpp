#include "MotorParameterSet.h"

#include "DriveLink.h"
#include "DriveParameters.h"
#include "UiEvents.h"

#include <array>

namespace MotorParameterSet {

namespace {

constexpr std::array<std::int32_t, 6> kFactorySetting = {0, 0, 90, 90, 0, 0};
constexpr std::array<std::int32_t, 6> kEepromReset = {0, 0, 4, 4, 0, 0};

void WriteSequence(DriveLink& link, int code, const std::array<std::int32_t, 6>& values) {
    for (const std::int32_t value : values) {
        link.write(code, value);
    }
}

} // namespace

std::optional<std::int32_t> ValueOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}

std::vector<std::optional<std::int32_t>> Read(DriveLink& link, const MotorParameterTable& table,
                                              const Progress& progress, const Stopped& stopped) {
    std::vector<std::optional<std::int32_t>> values;
    values.reserve(table.entries().size());
    int position = 0;
    for (const MotorParameter& entry : table.entries()) {
        if (stopped && stopped()) {
            break;
        }
        progress(position++);
        const ParameterResult read =
            link.read(drive_parameter::kMotorParameters, entry.number, false);
        values.push_back(read.answered() ? std::optional(read.value) : std::nullopt);
    }
    return values;
}

WriteOutcome Write(DriveLink& link, const MotorParameterTable& table,
                   const std::vector<QString>& texts, const Progress& progress,
                   const Stopped& stopped) {
    const std::vector<MotorParameter>& entries = table.entries();
    std::vector<std::int32_t> values(entries.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<std::int32_t> value = ValueOf(i < texts.size() ? texts[i] : QString());
        if (!value) {
            return {static_cast<int>(i), {}, {}};
        }
        values[i] = *value;
    }
    WriteOutcome outcome;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (stopped && stopped()) {
            outcome.stoppedAt = static_cast<int>(i);
            break;
        }
        progress(static_cast<int>(i));
        if (link.writeElement(drive_parameter::kMotorParameters, entries[i].number, values[i]) !=
            0) {
            outcome.failedEntries.push_back(static_cast<int>(i));
        }
        ProcessPendingEvents();
    }
    return outcome;
}

void Reference(DriveLink& link, std::int32_t command) {
    link.writeElement(drive_parameter::kMotorParameters, kReferencingCommand, command);
    link.read(drive_parameter::kMotorParameters, kReferencingCommand, false);
}

void RestoreFactorySetting(DriveLink& link) {
    WriteSequence(link, drive_parameter::kSaveToMemory, kFactorySetting);
}

void ResetEeprom(DriveLink& link) {
    WriteSequence(link, drive_parameter::kLoadDefaults, kEepromReset);
}

void WriteAccessCode(DriveLink& link, std::int32_t code, bool readBack) {
    link.write(drive_parameter::kReset, code);
    if (readBack) {
        link.read(drive_parameter::kReset, 0, false);
    }
}

} // namespace MotorParameterSet
