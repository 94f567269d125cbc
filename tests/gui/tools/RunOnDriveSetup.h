#pragma once

#include "BlockList.h"
#include "BusSession.h"
#include "SimulationTestData.h"
#include "TMain_Frm.h"
#include "TMotSim.h"

#include <QLineEdit>
#include <QTableWidget>

#include <utility>
#include <vector>

// A linear axis in millimetres (parameter 4 = -3) with a gear of 12500 / 51200 on the 16384
// increments of a motor revolution: 4000 increments per millimetre, as the simulation and the
// drive both work it out. Reference speed 100 mm/s, positioning window 1 mm.
//
// Sets these units in the connected drive as the Parameter tab would, and fills the main
// window's motor-parameter edits and block grid (blocks 1 on, the row after them empty). False
// when the drive refused a unit or a control is missing.
inline bool PrepareSimulationInputs(TMain_Frm& main, const std::vector<BlockRow>& blocks) {
    DriveLink& link = main.session().link;
    // Axis unit, gear ratio, travel per gear revolution, reference speed, positioning window.
    for (const auto& [code, value] :
         {std::pair{4, -3}, {3, 12500}, {2, 51200}, {8, 100}, {29, 1}}) {
        if (link.write(code, value) != 0) {
            return false;
        }
    }
    const QStringList texts = FactoryControllerTexts();
    for (int i = 0; i < kControllerValueCount; ++i) {
        const auto name = kControllerValueNames[static_cast<std::size_t>(i)];
        auto* edit = main.findChild<QLineEdit*>(
            QString::fromLatin1(name.data(), static_cast<int>(name.size())) + "_ED");
        if (!edit) {
            return false;
        }
        edit->setText(texts[i]);
    }
    auto* grid = main.findChild<QTableWidget*>(QStringLiteral("Reftab_SG"));
    if (!grid) {
        return false;
    }
    for (std::size_t b = 0; b <= blocks.size(); ++b) {
        for (int column = 1; column <= 7; ++column) {
            grid->item(static_cast<int>(b) + 2, column)
                ->setText(b < blocks.size() ? QString::fromStdString(blocks[b][column - 1])
                                            : QString());
        }
    }
    return true;
}
