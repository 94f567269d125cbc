#pragma once

#include "ScanGrid.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// A scratch table for the bus scan of the automatic connection: the rows of the live list, one
// text per cell.
class LiveListTable : public ScanGrid {
public:
    void setRowCount(int rows) override;
    void setCellText(int column, int row, const QString& text) override;

    QString cellText(int column, int row) const;
    int rowCount() const { return static_cast<int>(rows_.size()); }

    // The address of the last row whose first cell names a slave (contains slaveText): the
    // number after the row's last blank. None when no row names one.
    std::optional<int> lastSlaveAddress(const QString& slaveText) const;

private:
    std::vector<QStringList> rows_;
};
