#pragma once

#include "BlockList.h"
#include "PPO2.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the simulation window reads from the rest of the program when a run starts: the
// motor-parameter edits, the block table and the unit boxes of the setup parameters. The
// composition root fills these from the tabs, tests from plain values.
struct SimulationSources {
    // The texts of the 33 motor-parameter edits, in the drive's controller order.
    std::function<QStringList()> controllerTexts;
    // The block table's rows in user units (at most 20), as the grid shows them.
    std::function<std::vector<BlockRow>()> blockRows;
    // The texts of the position-unit and time-unit boxes, for the axis titles.
    std::function<QString()> positionUnit;
    std::function<QString()> timeUnit;
    // The master telegram of the connection; without it PPO2 is taken.
    std::function<TelegramType()> telegramType;
};
