#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The motor and controller parameters of the motor-parameter tab: the drive parameter number and
// the stem of the edit that shows it (the edit is named stem + "_ED"), in the order of the tab's
// read and write loops.
struct MotorParameter {
    std::uint16_t number = 0;
    QString stem;
};

class MotorParameterTable {
public:
    static constexpr int kEntryCount = 33;

    // All numbers, with empty stems until fill().
    MotorParameterTable();
    void fill();

    const std::vector<MotorParameter>& entries() const { return entries_; }

private:
    std::vector<MotorParameter> entries_;
};
