/*
 * Turns the text of a simulation file into a SimulationInput, and that into a loaded TMotSim plus
 * a converted block list. ParseSimulationFile reads "key = value" lines one at a time and checks
 * each value's form and that no key repeats. After the last line it merges the motor preset with
 * the single motor values and checks that the motor and unit data are complete. It returns the
 * first error as text, usually naming the line, or an empty string. PrepareSimulation then builds
 * the unit conversion, either from explicit factors or from the drive parameters, converts the
 * blocks and start values, and loads the simulator. It returns the blocks only when the
 * simulator's own input check passes. The simulate command calls it only after a parse that
 * returned no error.
 */
#include "SimulationFile.h"

#include "MotorPresets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <set>

namespace {

// The P keys the file accepts. P5 is the only one left out of the completeness check at the end of
// parsing.
constexpr int kDriveParameterNumbers[] = {1, 2, 3, 4, 5, 204, 205};

// Strips blanks, tabs and carriage returns from both ends, so files with CRLF line endings parse.
// All-blank text gives an empty string.
std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// Adds the leading '+' that from_chars does not accept, and rejects empty text, trailing
// characters and values outside 32 bits: "+7" gives 7, while "7.0" and "3000000000" give none.
std::optional<std::int32_t> ParseInt(const std::string& text) {
    std::string_view view = text;
    if (!view.empty() && view.front() == '+') {
        view.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc{} || end != view.data() + view.size() || view.empty()) {
        return std::nullopt;
    }
    return value;
}

// Maps a motor key to a setter. Most members are narrowed to float; JM, JL, ML and Cext take the
// double as it is.
struct MotorField {
    const char* name;
    void (*set)(MotorData&, double);
};
const MotorField kMotorFields[] = {
    {"mr", [](MotorData& m, double v) { m.mr = static_cast<float>(v); }},
    {"kMdyn", [](MotorData& m, double v) { m.kMdyn = static_cast<float>(v); }},
    {"JM", [](MotorData& m, double v) { m.JM = v; }},
    {"JL", [](MotorData& m, double v) { m.JL = v; }},
    {"ML", [](MotorData& m, double v) { m.ML = v; }},
    {"Ri", [](MotorData& m, double v) { m.Ri = static_cast<float>(v); }},
    {"Li", [](MotorData& m, double v) { m.Li = static_cast<float>(v); }},
    {"km", [](MotorData& m, double v) { m.km = static_cast<float>(v); }},
    {"kn", [](MotorData& m, double v) { m.kn = static_cast<float>(v); }},
    {"kiq", [](MotorData& m, double v) { m.kiq = static_cast<float>(v); }},
    {"Ra", [](MotorData& m, double v) { m.Ra = static_cast<float>(v); }},
    {"Cext", [](MotorData& m, double v) { m.Cext = v; }},
    {"Vs", [](MotorData& m, double v) { m.Vs = static_cast<float>(v); }},
};

// Cuts at every comma and trims each piece. Empty pieces are kept, so "1,,2" gives three fields
// and text without a comma gives one.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        fields.push_back(Trim(std::string_view(text).substr(start, comma - start)));
        if (comma == std::string::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

} // namespace

std::string ParseSimulationFile(std::istream& in, SimulationInput& input) {
    // The input is reset first, so a reused object carries nothing over from an earlier call.
    input = SimulationInput{};
    std::optional<MotorData> preset;
    std::map<std::string, double> motorValues;
    std::set<std::string> seen;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Everything from the first '#' on is a comment, so no value can contain '#'.
        const std::string text = Trim(line.substr(0, line.find('#')));
        if (text.empty()) {
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            return where + "expected \"key = value\", found \"" + text + "\"";
        }
        const std::string key = Trim(std::string_view(text).substr(0, equals));
        const std::string value = Trim(std::string_view(text).substr(equals + 1));
        if (value.empty()) {
            return where + "\"" + key + "\" has no value";
        }
        // Every key except block may appear once. This includes motor, which is therefore set at
        // most once.
        if (key != "block" && !seen.insert(key).second) {
            return where + "\"" + key + "\" is given twice";
        }
        // Writes the target only on success. Otherwise it returns the error text and the target
        // keeps its value.
        const auto needInt = [&](std::int32_t& target) -> std::string {
            const auto parsed = ParseInt(value);
            if (!parsed) {
                return where + "\"" + key + "\" needs a whole number, found \"" + value + "\"";
            }
            target = *parsed;
            return {};
        };

        if (key == "block") {
            const std::vector<std::string> fields = SplitFields(value);
            if (fields.size() != 7) {
                return where +
                       "a block has 7 values (position, time, mode, speed, acceleration, "
                       "deceleration, current), found " +
                       std::to_string(fields.size());
            }
            BlockRow row;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // Each field only has to read as a number. It is stored as its trimmed text and
                // converted later by BuildBlockList.
                if (!ParseNumber(fields[i])) {
                    return where + "block value " + std::to_string(i + 1) + " \"" + fields[i] +
                           "\" is not a number";
                }
                row[i] = fields[i];
            }
            // This limit is checked after the fields, so a malformed 21st block reports its form
            // error instead.
            if (input.blocks.size() == 20) {
                return where + "the block table holds at most 20 blocks";
            }
            input.blocks.push_back(row);
            // blockLines runs parallel to blocks, so PrepareSimulation can name the line of a
            // block that fails to convert.
            input.blockLines.push_back(number);
            continue;
        }
        if (key == "motor") {
            preset = MotorPreset(value);
            if (!preset) {
                return where + "unknown motor \"" + value + "\" (known: 563, 643, 863)";
            }
            continue;
        }
        const auto motorField = std::find_if(std::begin(kMotorFields), std::end(kMotorFields),
                                             [&](const MotorField& f) { return key == f.name; });
        if (motorField != std::end(kMotorFields)) {
            const auto parsed = ParseNumber(value);
            if (!parsed) {
                return where + "\"" + key + "\" needs a number, found \"" + value + "\"";
            }
            // Values are collected rather than applied at once, so they override the preset
            // wherever the motor line stands in the file.
            motorValues[key] = *parsed;
            continue;
        }
        const auto controllerName =
            std::find(kControllerValueNames.begin(), kControllerValueNames.end(), key);
        if (controllerName != kControllerValueNames.end()) {
            // The position of the name in kControllerValueNames is its index in input.controller.
            std::string error =
                needInt(input.controller[controllerName - kControllerValueNames.begin()]);
            if (!error.empty()) {
                return error;
            }
            continue;
        }
        std::string error;
        // The key must equal "P" plus one of the listed numbers, so "P01" or "P6" falls through to
        // unknown key. That exact match is also what lets stoi read the digits.
        if (key.size() > 1 && key[0] == 'P' &&
            std::find_if(std::begin(kDriveParameterNumbers), std::end(kDriveParameterNumbers),
                         [&](int p) { return key == "P" + std::to_string(p); }) !=
                std::end(kDriveParameterNumbers)) {
            error = needInt(input.driveParameters[std::stoi(key.substr(1))]);
        } else if (key == "position_factor") {
            std::int32_t factor = 0;
            error = needInt(factor);
            input.positionFactor = factor;
        } else if (key == "speed_factor") {
            const auto parsed = ParseNumber(value);
            if (!parsed) {
                return where + "\"speed_factor\" needs a number, found \"" + value + "\"";
            }
            // speed_factor is read as a real number and narrowed to float.
            input.speedFactor = static_cast<float>(*parsed);
        } else if (key == "start_block") {
            error = needInt(input.startBlock);
            // The file counts blocks from 1, while PrepareSimulation hands the simulator a
            // zero-based index.
            if (error.empty() && (input.startBlock < 1 || input.startBlock > 20)) {
                return where + "\"start_block\" must lie between 1 and 20";
            }
        } else if (key == "start_position") {
            error = needInt(input.startPosition);
            // The line is kept so a start value that leaves 32 bits when converted can still be
            // reported with its line.
            input.startPositionLine = number;
        } else if (key == "start_speed") {
            error = needInt(input.startSpeed);
            input.startSpeedLine = number;
        } else if (key == "time") {
            error = needInt(input.time);
            if (error.empty() && input.time < 0) {
                return where + "\"time\" cannot be negative";
            }
        } else {
            return where + "unknown key \"" + key + "\"";
        }
        if (!error.empty()) {
            return error;
        }
    }

    // Without a preset, all 13 motor keys are needed, and the first missing one in table order is
    // named. With a preset, any subset may follow. This error and the two below carry no line
    // number.
    if (!preset && motorValues.size() != std::size(kMotorFields)) {
        for (const MotorField& field : kMotorFields) {
            if (!motorValues.count(field.name)) {
                return std::string("no motor: give \"motor = 563\" (or 643, 863) or all motor "
                                   "values; \"") +
                       field.name + "\" is missing";
            }
        }
    }
    // MotorData{} is the base only when every value is given, so each of its members is
    // overwritten.
    input.motor = preset.value_or(MotorData{});
    for (const MotorField& field : kMotorFields) {
        if (const auto it = motorValues.find(field.name); it != motorValues.end()) {
            field.set(input.motor, it->second);
        }
    }
    if (input.speedFactor && !input.positionFactor) {
        return "\"speed_factor\" needs \"position_factor\" beside it";
    }
    // Without position_factor, P1 to P4, P204 and P205 must be present. P5 may be missing, because
    // the reader in PrepareSimulation reads an absent parameter as 0.
    if (!input.positionFactor) {
        for (const int parameter : kDriveParameterNumbers) {
            if (parameter != 5 && !input.driveParameters.count(parameter)) {
                return "no units: give \"position_factor\" or the drive parameters P1, P2, P3, "
                       "P4, P204 and P205; \"P" +
                       std::to_string(parameter) + "\" is missing";
            }
        }
    }
    return {};
}

std::optional<std::vector<RefTab_st>> PrepareSimulation(const SimulationInput& input, TMotSim& sim,
                                                        std::string& error) {
    UnitConversion units;
    // With explicit factors, P5 is the only drive parameter used, and any other P values in the
    // file are ignored. The default speed factor divides the position factor by the samples per
    // time unit: 4000 with 2000 samples gives 2.
    if (input.positionFactor) {
        const auto timeUnit = input.driveParameters.find(UnitConversion::kTimeUnit);
        if (timeUnit != input.driveParameters.end()) {
            units.Store(UnitConversion::kTimeUnit, timeUnit->second);
        }
        const float speedFactor = input.speedFactor.value_or(static_cast<float>(
            *input.positionFactor / UnitConversion::SamplesPerTimeUnit(static_cast<std::uint8_t>(
                                        units.Cached(UnitConversion::kTimeUnit)))));
        units.SetFactors(*input.positionFactor, speedFactor);
    } else {
        // Every read reports success, and an absent parameter reads as 0. After the parse check,
        // only P5 can be absent here.
        units.SetReader([&input](int parameter) {
            const auto it = input.driveParameters.find(parameter);
            return ParameterRead{true, it == input.driveParameters.end() ? 0 : it->second, {}};
        });
    }

    const auto where = [](int line) { return "line " + std::to_string(line) + ": "; };
    BlockList list = BuildBlockList(input.blocks, units);
    if (list.failed) {
        // failedRow indexes blocks, and the same index in blockLines gives the file line.
        error = where(input.blockLines[list.failedRow]) + list.error.english;
        return std::nullopt;
    }
    // The file gives every parameter, so a conversion can fail only by leaving 32 bits.
    const auto outOfRange = [&](int line, const char* key, std::int32_t value) {
        error = where(line) + "\"" + key + " = " + std::to_string(value) +
                "\" gives a value outside the drive's 32-bit range";
        // This converts into the function's empty optional. The message travels in error.
        return std::nullopt;
    };
    const auto startPosition = units.ConvertPosition(input.startPosition);
    if (!startPosition) {
        return outOfRange(input.startPositionLine, "start_position", input.startPosition);
    }
    const auto startSpeed = units.ConvertSpeed(input.startSpeed);
    if (!startSpeed) {
        return outOfRange(input.startSpeedLine, "start_speed", input.startSpeed);
    }
    sim.SetMotorData(input.motor);
    sim.SetControllerValues(input.controller);
    // Converts the file's 1-to-20 block number to the simulator's zero-based index.
    sim.SetStartBlock(input.startBlock - 1);
    sim.SetStartPosition(*startPosition);
    sim.SetStartSpeed(*startSpeed);
    sim.SetSimulationTime(input.time);
    sim.SetPositionFactor(units.PositionFactor());
    sim.SetSpeedFactor(units.SpeedFactor());
    // error is overwritten here even on success, where it becomes empty. Only a non-empty check
    // result stops the preparation.
    error = sim.CheckInputs().english;
    if (!error.empty()) {
        return std::nullopt;
    }
    return std::move(list.blocks);
}
