#pragma once

#include "ScanGrid.h"

#include <QString>
#include <vector>

// A grid that records what a bus scan wrote into it.
class RecordingScanGrid : public ScanGrid {
public:
    struct Cell {
        int column = 0;
        int row = 0;
        QString text;
        bool operator==(const Cell&) const = default;
    };

    std::vector<int> rowCounts;
    std::vector<Cell> cells;

    void setRowCount(int rows) override { rowCounts.push_back(rows); }
    void setCellText(int column, int row, const QString& text) override {
        cells.push_back({column, row, text});
    }
};
