/*
 * Runs the parameter list's transfers one row at a time and reports per row what happened. Read
 * fetches rows that have a value, PlanWrite turns value texts into integer writes, and Execute
 * sends such writes, optionally after an access code. A Step callback is asked before each row and
 * can end a run, and each outcome keeps cancelled or unsent rows apart from answered and failed
 * ones.
 */
#include "ParameterListTransfer.h"

#include "DriveLink.h"
#include "DriveParameters.h"
#include "ParameterAddressing.h"
#include "ParameterTransaction.h"

#include <algorithm>

namespace parameter_list {

ReadOutcome Read(DriveLink& link, const std::vector<CatalogueEntry>& rows, const Step& step) {
    ReadOutcome outcome;
    // Counts only rows that are read, so the Step sees positions 0, 1, 2 with skipped rows left
    // out.
    int position = 0;
    for (const CatalogueEntry& row : rows) {
        if (!row.hasValue()) {
            continue;
        }
        if (step && !step(position, row.number)) {
            outcome.cancelled = true;
            break;
        }
        ++position;
        // The lock lasts until the end of this iteration, so received() below still holds this
        // read's answer when the value is decoded.
        const CriticalSectionLock lock = link.hold();
        const ParameterResult result = link.read(row.parameter, row.subindex, false);
        if (result.result == kTransactionCancelled || result.result == DriveLink::kNotConnected) {
            outcome.abandoned = true;
            break;
        }
        if (!result.answered()) {
            outcome.failed.push_back(row.number);
            continue;
        }
        // The request identifier of the received telegram decides how the raw value is turned into
        // the stored one.
        outcome.values[row.number] =
            AnswerValue(RequestIdentifier(link.received().PKE), result.value);
    }
    return outcome;
}

WritePlan PlanWrite(const std::vector<CatalogueEntry>& rows, const std::map<int, QString>& texts,
                    bool passwordEntered, const std::optional<std::vector<int>>& onlyNumbers) {
    WritePlan plan;
    for (const CatalogueEntry& row : rows) {
        if (!row.writable(passwordEntered)) {
            continue;
        }
        if (onlyNumbers &&
            std::find(onlyNumbers->begin(), onlyNumbers->end(), row.number) == onlyNumbers->end()) {
            continue;
        }
        const auto text = texts.find(row.number);
        if (text == texts.end() || text->second.isEmpty() || text->second == QLatin1String(" ")) {
            continue;
        }
        bool ok = false;
        const int value = text->second.trimmed().toInt(&ok, 10);
        if (ok) {
            plan.writes.push_back({row.number, value});
        } else {
            plan.invalid.push_back(row.number);
        }
    }
    return plan;
}

WriteOutcome Execute(DriveLink& link, const std::vector<Write>& writes,
                     std::optional<std::int32_t> accessCode, const Step& step) {
    WriteOutcome outcome;
    // A failed access code only sets the flag; the writes are still sent.
    if (accessCode) {
        const int result = link.write(drive_parameter::kReset, *accessCode);
        outcome.accessCodeFailed = result != 0;
    }
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Write& write = writes[i];
        // Once set, cancelled stays set: the current write is not sent and it and every later one
        // go to notSent. With five writes and a Step refusing at i = 2, writes 0 and 1 are written
        // or failed and 2, 3 and 4 are not sent.
        if (step && !step(static_cast<int>(i), write.number)) {
            outcome.cancelled = true;
        }
        const int result =
            outcome.cancelled ? DriveLink::kNotConnected : link.write(write.number, write.value);
        if (result == DriveLink::kNotConnected) {
            for (std::size_t rest = i; rest < writes.size(); ++rest) {
                outcome.notSent.push_back(writes[rest].number);
            }
            break;
        }
        (result == 0 ? outcome.written : outcome.failed).push_back(write.number);
    }
    return outcome;
}

} // namespace parameter_list
