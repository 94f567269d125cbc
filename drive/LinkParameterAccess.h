#pragma once

#include "ParameterAccess.h"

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

private:
    StatusSink& status_;
    DriveLink& link_;
};
