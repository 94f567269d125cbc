#pragma once

#include "ParameterAccess.h"

class DriveLink;
class ProfibusHost;

// Parameter accesses of the setup sequences through the drive link, with the main window's status
// bar.
class LinkParameterAccess : public ParameterAccess {
public:
    LinkParameterAccess(ProfibusHost& host, DriveLink& link);

    int read(int code, int index, bool quiet, std::int32_t& value) override;
    int write(int code, std::int32_t value) override;
    std::uint16_t receivedLowWord() override;
    void clearReceivedLowWord() override;
    void readInput() override;
    void pause(int milliseconds) override;
    void showStatus(const QString& text) override;

private:
    ProfibusHost& host_;
    DriveLink& link_;
};
