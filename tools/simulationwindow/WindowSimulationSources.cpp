/*
 * Builds simulation sources whose callbacks look up the window's child controls by object name
 * each time they are called, so a run reads the controls as they stand at that moment. Each
 * callback holds the window by reference, so the window has to outlive the returned sources. A
 * control that is missing or of another type reads as an empty text, or as no rows.
 */
#include "WindowSimulationSources.h"

#include "TMotSim.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>

namespace {

template <typename Control> Control* Find(QWidget& window, const QString& name) {
    return window.findChild<Control*>(name);
}

QString BoxText(QWidget& window, const char* name) {
    const auto* box = Find<QComboBox>(window, QLatin1String(name));
    return box ? box->currentText() : QString();
}

} // namespace

SimulationSources WindowSimulationSources(QWidget& window) {
    SimulationSources sources;
    sources.controllerTexts = [&window] {
        QStringList texts;
        // The list gets one entry per name, in the order of kControllerValueNames, even where an
        // edit is missing.
        for (const std::string_view name : kControllerValueNames) {
            const auto* edit = Find<QLineEdit>(
                window, QString::fromLatin1(name.data(), static_cast<int>(name.size())) + "_ED");
            texts << (edit ? edit->text() : QString());
        }
        return texts;
    };
    sources.blockRows = [&window] {
        std::vector<BlockRow> rows;
        const auto* grid = Find<QTableWidget>(window, QStringLiteral("Reftab_SG"));
        // The loop skips rows 0 and 1 and stops at row 21 or at the grid's last row, whichever
        // comes first. A grid with 10 rows gives 8 block rows, and no grid gives none.
        for (int row = 2; grid && row < std::min(grid->rowCount(), 22); ++row) {
            BlockRow cells;
            // Grid columns 1 to 7 fill cells 0 to 6, and an empty cell reads as an empty string.
            for (int column = 1; column <= 7; ++column) {
                const QTableWidgetItem* item = grid->item(row, column);
                cells[column - 1] = item ? item->text().toStdString() : std::string();
            }
            rows.push_back(cells);
        }
        return rows;
    };
    sources.positionUnit = [&window] { return BoxText(window, "Einheit_CB"); };
    sources.timeUnit = [&window] { return BoxText(window, "Gesch_CB"); };
    return sources;
}
