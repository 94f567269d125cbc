/*
 * Moves an OldParameterFile into the program's controls. problem() checks every name and index
 * that apply() later uses without checks: the FindList lookups, the findChild results and the list
 * indices. apply() must therefore follow only a problem() that returned empty. apply() works in
 * four passes: the lists that are not unit lists, the travel and gear edits, the unit lists, then
 * the remaining edits. After those it sets the STW_CB text, the controller gains, the external
 * settings and the block cells.
 */
#include "OldParameterImport.h"

#include "BlockTable.h"
#include "OldParameterFile.h"
#include "ParameterTab.h"
#include "SetupCodes.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <array>

namespace {

// A list of the Parameter tab and the handler that writes its parameter.
struct ListTarget {
    const char* name;
    // Member pointers let one table entry reach both the list of a given ParameterTab and its
    // change handler.
    QComboBox* ParameterTab::*list;
    void (ParameterTab::*change)();
};

constexpr std::array<ListTarget, 4> kLists = {{
    {"Achsart_CB", &ParameterTab::Achsart_CB, &ParameterTab::Achsart_CBChange},
    {"Telegramm_CB", &ParameterTab::Telegramm_CB, &ParameterTab::Telegramm_CBChange},
    {"Einheit_CB", &ParameterTab::Einheit_CB, &ParameterTab::Einheit_CBChange},
    {"Gesch_CB", &ParameterTab::Gesch_CB, &ParameterTab::Gesch_CBChange},
}};

// Null for a name outside the table. problem() rejects such choices, so apply() dereferences the
// result unchecked.
const ListTarget* FindList(const QString& name) {
    const auto found = std::find_if(kLists.begin(), kLists.end(), [&name](const ListTarget& t) {
        return name == QLatin1String(t.name);
    });
    return found == kLists.end() ? nullptr : &*found;
}

// The unit lists' handlers compute the speed proposals from travel and gear, so these two edits
// are filled before them, as the file orders them.
bool FilledBeforeUnits(const QString& edit) {
    return edit == QLatin1String("Weg_p_Um_ED") || edit == QLatin1String("Getriebeunters_ED");
}

bool UnitList(const QString& name) {
    return name == QLatin1String("Einheit_CB") || name == QLatin1String("Gesch_CB");
}

const QString kControlWordList = QStringLiteral("STW_CB");
const std::array<QString, 4> kGainEdits = {QStringLiteral("P_pos_ED"), QStringLiteral("I_pos_ED"),
                                           QStringLiteral("P_gesch_ED"),
                                           QStringLiteral("I_gesch_ED")};

} // namespace

OldParameterImport::OldParameterImport(ParameterTab& parameters, BlockCells& blocks,
                                       QWidget& mainWindow, QWidget* controllerWindow)
    : parameters_(parameters), blocks_(blocks), mainWindow_(mainWindow),
      controllerWindow_(controllerWindow) {}

QString OldParameterImport::problem(const OldParameterFile& contents) const {
    // The position units follow the axis type: the axis the file chooses refills that list.
    int unitCount = parameters_.Einheit_CB->count();
    for (const OldParameterFile::Choice& choice : contents.choices) {
        const ListTarget* target = FindList(choice.control);
        if (!target) {
            return QStringLiteral("the window has no list %1").arg(choice.control);
        }
        const QComboBox& list = *(parameters_.*target->list);
        const int count = choice.control == QLatin1String("Einheit_CB") ? unitCount : list.count();
        if (choice.index < 0 || choice.index >= count) {
            return QStringLiteral("[Value] %1=%2: the list has no such item")
                .arg(choice.control)
                .arg(choice.index);
        }
        if (choice.control == QLatin1String("Achsart_CB")) {
            const std::optional<SetupCodes::AxisType> axis =
                SetupCodes::AxisFromText(list.itemText(choice.index));
            unitCount = axis ? static_cast<int>(SetupCodes::PositionUnitItems(*axis).size()) : 0;
        }
    }
    // findChild searches all descendants by object name. An edit found nowhere under the main
    // window stops the import before anything changes.
    for (const auto& [name, text] : contents.edits) {
        if (!mainWindow_.findChild<QLineEdit*>(name)) {
            return QStringLiteral("the window has no field %1").arg(name);
        }
    }
    // Checked here so that the unchecked findChild in apply() cannot return null.
    if (!mainWindow_.findChild<QComboBox*>(kControlWordList)) {
        return QStringLiteral("the window has no list %1").arg(kControlWordList);
    }
    return QString();
}

void OldParameterImport::apply(const OldParameterFile& contents) {
    // The handler is called explicitly after the index is set, so it runs even when the index was
    // already the chosen one.
    const auto choose = [this, &contents](bool units) {
        for (const OldParameterFile::Choice& choice : contents.choices) {
            if (UnitList(choice.control) != units) {
                continue;
            }
            const ListTarget& target = *FindList(choice.control);
            (parameters_.*target.list)->setCurrentIndex(choice.index);
            (parameters_.*target.change)();
        }
    };
    const auto fill = [this, &contents](bool beforeUnits) {
        for (const auto& [name, text] : contents.edits) {
            if (FilledBeforeUnits(name) == beforeUnits) {
                mainWindow_.findChild<QLineEdit*>(name)->setText(text);
            }
        }
    };
    // Axis and telegram first, since the axis handler refills the unit list. Travel and gear come
    // next, because the unit handlers read them. The other edits are filled last.
    choose(false);
    fill(true);
    choose(true);
    fill(false);
    // Only shown: the command goes to the drive when the user picks it.
    mainWindow_.findChild<QComboBox*>(kControlWordList)->setCurrentText(contents.controlWordText);
    // The controller window is optional, and a gain edit it lacks is skipped. This differs from
    // the main window's edits, which problem() requires.
    if (controllerWindow_) {
        for (std::size_t i = 0; i < kGainEdits.size(); ++i) {
            if (auto* edit = controllerWindow_->findChild<QLineEdit*>(kGainEdits[i])) {
                edit->setText(contents.controllerGains[i]);
            }
        }
    }
    // Copied into the tab's members only. Nothing is sent from here.
    parameters_.externalInputs = contents.externalInputs;
    parameters_.externalOutputs = contents.externalOutputs;
    for (const auto& [cell, text] : contents.blockCells) {
        // The title and unit rows are the grid's own.
        if (cell.second >= BlockCells::kFirstBlockRow) {
            blocks_.setCell(cell.first, cell.second, text);
        }
    }
}
