#pragma once

#include "BlockList.h"
#include "TMotSim.h"

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Everything a simulation run takes, as a simulation file gives it (format in
// docs/simulation-file.md): motor, controller values, units, start and blocks in user units.
struct SimulationInput {
    MotorData motor;
    TMotSim::ControllerValues controller{};
    // Drive parameters 1, 2, 3, 4, 5, 204 and 205, by number.
    std::map<int, std::int32_t> driveParameters;
    std::optional<std::int32_t> positionFactor;
    std::optional<float> speedFactor;
    std::int32_t startBlock = 1; // 1 to 20, as the block table counts
    std::int32_t startPosition = 0;
    std::int32_t startSpeed = 0;
    std::int32_t time = 4;
    std::vector<BlockRow> blocks;
    // Where the values stand in the file, for messages about them (0: not given).
    std::vector<int> blockLines;
    int startPositionLine = 0;
    int startSpeedLine = 0;
};

// Reads a simulation file. Returns an empty text, or what is wrong, naming the line.
std::string ParseSimulationFile(std::istream& in, SimulationInput& input);

// Converts the input into the model's units and sets up the model; returns the blocks to run,
// or nothing with error set (naming the line of a value that leaves the drive's 32 bits).
std::optional<std::vector<RefTab_st>> PrepareSimulation(const SimulationInput& input, TMotSim& sim,
                                                        std::string& error);
