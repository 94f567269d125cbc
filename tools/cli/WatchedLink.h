#pragma once

#include "ForwardingDriveLink.h"

#include <QString>

#include <optional>

// A drive link that passes everything on to another and keeps the first parameter transaction
// that failed, for sequences (the block-table transfer, the motor set) that go on past a failed
// cell the way the program's windows do, while a command must still end with the right status.
class WatchedLink : public ForwardingDriveLink {
public:
    struct FailedTransaction {
        int result;
        // "P" or "P.IND", as the messages name parameters.
        QString parameter;
    };

    explicit WatchedLink(DriveLink& link) : ForwardingDriveLink(link) {}

    const std::optional<FailedTransaction>& firstFailure() const { return firstFailure_; }

    ParameterResult read(int code, int index, bool quiet) override;
    int write(int code, std::int32_t value) override;
    int writeElement(int code, int index, std::int32_t value) override;

private:
    int note(int result, int code, int index);

    std::optional<FailedTransaction> firstFailure_;
};
