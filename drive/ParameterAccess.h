#pragma once

#include "DriveLink.h"

#include <QString>

#include <cstdint>

// Single parameter accesses as the setup-parameter sequences need them.
class ParameterAccess {
public:
    // No connection: nothing was sent.
    static constexpr int kNotConnected = DriveLink::kNotConnected;

    virtual ~ParameterAccess() = default;

    // Reads one parameter; index is the subindex of an array element (0 for plain parameters).
    // 0 and the answered value, or the transaction's result (999: the user cancelled the
    // time-out box).
    virtual int read(int code, int index, bool quiet, std::int32_t& value) = 0;
    // Writes one parameter code with IND cleared and the value in PWE1/PWE2.
    virtual int write(int code, std::int32_t value) = 0;

    // The low value word of the last received telegram, and setting it to 0.
    virtual std::uint16_t receivedLowWord() = 0;
    virtual void clearReceivedLowWord() = 0;
    // Reads the drive's input telegram once into the last received telegram.
    virtual void readInput() = 0;
    virtual void pause(int milliseconds) = 0;

    virtual void showStatus(const QString& text) = 0;
};
