#include "LiveListTable.h"

#include <algorithm>

void LiveListTable::setRowCount(int rows) {
    rows_.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

void LiveListTable::setCellText(int column, int row, const QString& text) {
    if (column < 0 || row < 0) {
        return;
    }
    if (static_cast<std::size_t>(row) >= rows_.size()) {
        rows_.resize(static_cast<std::size_t>(row) + 1);
    }
    QStringList& cells = rows_[static_cast<std::size_t>(row)];
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
}

QString LiveListTable::cellText(int column, int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)].value(column);
}

std::optional<int> LiveListTable::lastSlaveAddress(const QString& slaveText) const {
    std::optional<int> address;
    for (int row = 0; row < rowCount(); ++row) {
        const QString first = cellText(0, row);
        if (slaveText.isEmpty() || !first.contains(slaveText)) {
            continue;
        }
        bool ok = false;
        const int number = first.mid(first.lastIndexOf(QLatin1Char(' ')) + 1).toInt(&ok);
        if (ok) {
            address = number;
        }
    }
    return address;
}
