#pragma once

#include "ParameterAccess.h"

class BusOperation;
class DriveLink;
class StatusSink;

// Parameter accesses of the setup sequences through the drive link, reporting in the status bar.
class LinkParameterAccess : public ParameterAccess {
public:
    LinkParameterAccess(StatusSink& status, DriveLink& link);

    int read(int code, int index, bool quiet, std::int32_t& value) override;
    int write(int code, std::int32_t value) override;
    std::uint16_t receivedLowWord() override;
    void clearReceivedLowWord() override;
    void readInput() override;
    void pause(int milliseconds) override;
    void showStatus(const QString& text) override;

    // While a long operation runs, its accesses count as its progress, and after a Stop they send
    // nothing and end as cancelled. Null: no operation.
    void follow(BusOperation* operation);

private:
    // True when the operation followed was stopped: the access is not sent.
    bool stopped();

    StatusSink& status_;
    DriveLink& link_;
    BusOperation* operation_ = nullptr;
    int done_ = 0;
};
