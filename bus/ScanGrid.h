#pragma once

#include <QString>

// The string grid a bus scan writes the live list into (the bus scan window's or the main
// window's grid); row 0 is the heading.
class ScanGrid {
public:
    virtual ~ScanGrid() = default;
    virtual void setRowCount(int rows) = 0;
    virtual void setCellText(int column, int row, const QString& text) = 0;
};
