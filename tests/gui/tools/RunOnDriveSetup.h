#pragma once

#include "BlockList.h"
#include "BusSession.h"
#include "DriveCodes.h"
#include "DriveParameters.h"
#include "MotorParameterTable.h"
#include "MotorPresets.h"
#include "SimulationFile.h"
#include "SimulationTestData.h"
#include "TMain_Frm.h"
#include "TMotSim.h"
#include "TShowSim_Frm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <fstream>
#include <utility>
#include <vector>

// The main window's motor-parameter edits get these texts, in the controller order; false when
// an edit is missing.
inline bool FillControllerEdits(TMain_Frm& main, const QStringList& texts) {
    for (int i = 0; i < kControllerValueCount; ++i) {
        const auto name = kControllerValueNames[static_cast<std::size_t>(i)];
        auto* edit = main.findChild<QLineEdit*>(
            QString::fromLatin1(name.data(), static_cast<int>(name.size())) + "_ED");
        if (!edit) {
            return false;
        }
        edit->setText(texts[i]);
    }
    return true;
}

// The main window's block grid gets these rows from block 1 on, and the row after them is
// emptied; false when the grid is missing.
inline bool FillBlockGrid(TMain_Frm& main, const std::vector<BlockRow>& blocks) {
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
    return FillControllerEdits(main, FactoryControllerTexts()) && FillBlockGrid(main, blocks);
}

// A simulation file set up in the program and in the connected drive as the user sets it up by
// hand: the drive gets the file's units, its motor type and its controller values (the last two
// behind the service access code, as the motor-parameter tab writes them), the main window's
// motor-parameter edits and block grid get its controller values and blocks, and the simulation
// window its motor, start and time. The drive knows only the motor presets, so the file's motor
// data must be one of them. Returns what went wrong, or an empty text.
inline QString LoadSimulationFile(TMain_Frm& main, TShowSim_Frm& window, const char* path) {
    std::ifstream in(path);
    SimulationInput input;
    if (!in) {
        return QStringLiteral("cannot read ") + QString::fromLocal8Bit(path);
    }
    if (const std::string error = ParseSimulationFile(in, input); !error.empty()) {
        return QString::fromStdString(error);
    }
    const auto preset =
        std::find_if(kMotorPresetNames.begin(), kMotorPresetNames.end(),
                     [&](std::string_view name) { return MotorPreset(name) == input.motor; });
    if (preset == kMotorPresetNames.end() || input.positionFactor) {
        return QStringLiteral("the drive takes a motor preset and its unit parameters only");
    }
    const auto motorType = std::stoi(std::string(*preset));

    DriveLink& link = main.session().link;
    const auto written = [](int result, const QString& what) {
        return result == 0 ? QString()
                           : what + QStringLiteral(" refused: ") + QString::number(result);
    };
    // Parameter 920 takes the reset code and the access code alike.
    constexpr int kMotorType = 200;
    QString error = written(link.write(drive_parameter::kReset, drive_codes::kDefaultAccessCode),
                            "access code");
    for (const auto& [parameter, value] : input.driveParameters) {
        if (error.isEmpty()) {
            error = written(link.write(parameter, value), "P" + QString::number(parameter));
        }
    }
    if (error.isEmpty()) {
        error = written(link.write(kMotorType, motorType), "motor type");
    }
    const MotorParameterTable table;
    QStringList texts;
    for (int i = 0; i < kControllerValueCount; ++i) {
        const std::int32_t value = input.controller[static_cast<std::size_t>(i)];
        texts << QString::number(value);
        if (error.isEmpty()) {
            error = written(link.writeElement(drive_parameter::kMotorParameters,
                                              table.entries()[i].number, value),
                            QString::fromLatin1(kControllerValueNames[i].data()));
        }
    }
    if (!error.isEmpty()) {
        return error;
    }
    if (!FillControllerEdits(main, texts) || !FillBlockGrid(main, input.blocks)) {
        return QStringLiteral("the main window lacks a control");
    }
    window.Motor_CB->setCurrentIndex(static_cast<int>(preset - kMotorPresetNames.begin()));
    window.Motor_CBChange();
    window.RefStart_SED->setValue(input.startBlock);
    window.StartPos_SED->setValue(input.startPosition);
    window.StartGesch_SED->setValue(input.startSpeed);
    window.SimTime_SED->setValue(input.time);
    return {};
}
