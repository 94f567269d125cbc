#pragma once

#include <QString>

#include <array>

// Names of the interface error codes, for the messages of a failed connection attempt. The table
// has 100 slots; a code outside them is described as unknown.
class DpErrorNames {
public:
    static constexpr int kSlotCount = 100;
    // Slot texts are limited to this many characters.
    static constexpr int kNameLength = 19;

    DpErrorNames();

    // Every connection attempt names code 10 "BUSY_INTERFACE" and code 99 "INVALID_BAUDRATE".
    void prepareForConnection();
    QString name(int code) const;

private:
    void setSlot(int code, const char* name);

    std::array<QString, kSlotCount> names_;
};
