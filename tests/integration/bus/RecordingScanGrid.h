#pragma once

#include "LookupText.h"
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

    // What a scan writes for a live list of master 1, slave 3 and an unknown station 9 (English
    // texts): the rows are filled from the last entry to the first.
    static std::vector<Cell> MasterSlaveAndUnknownStationRows() {
        const auto text = [](const char* key, int address) {
            return LookupText(0, QString::fromLatin1(key)) + " " + QString::number(address);
        };
        return {
            {0, 3, text("LLunknown", 9)}, {0, 2, text("LLSlave", 3)}, {0, 1, text("LLMaster", 1)}};
    }
};
