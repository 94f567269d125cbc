/*
 * Registers the "simulate" command. It parses its own arguments, reads and checks a simulation
 * file through ParseSimulationFile and PrepareSimulation, sets the model's measuring noise, and
 * streams the run's samples through a SimulationCsvWriter into either the output stream or an
 * AtomicFile. The steps run in a fixed order: arguments, parsing, preparation (which loads the
 * TMotSim), noise, Simulate, then Finish on the writer. With a file, commit follows only a
 * complete run. Argument and file-content errors return kUsageError; write failures and a stopped
 * run return 1.
 */
#include "SimulateCommand.h"

#include "AtomicFile.h"
#include "SimulationCsvWriter.h"
#include "SimulationFile.h"

#include <QFile>

#include <charconv>
#include <fstream>
#include <iostream>

namespace {

constexpr const char* kHelp =
    R"(Usage: trelvik-cli simulate FILE [-o OUT.csv] [--seed N | --no-noise]

Simulates a run of the drive through a block list and writes one CSV row per
recorded sample: sample, time [s] and the eleven series position_generator,
position_measured, speed_generator, speed_measured, speed_reference,
acceleration_motor, acceleration_generator, dc_link_voltage, current_actual,
current_reference, voltage_reference. Without -o the CSV goes to standard output.

  -o OUT.csv    write the CSV to OUT.csv
  --seed N      seed of the measuring noise (default 1); a seed repeats a run exactly
  --no-noise    measure the true position, without quantisation noise

FILE holds "key = value" lines; "#" starts a comment.
  motor = 563 | 643 | 863        a motor preset; or all of the motor values
  mr kMdyn JM JL ML Ri Li km kn kiq Ra Cext Vs = number
                                 motor values (they override the preset's)
  _pole_pairs ... MTTol = whole number
                                 the 33 controller values by name (missing ones are 0)
  P1 P2 P3 P4 P5 P204 P205 = whole number
                                 the drive's axis type, travel, gear ratio, position
                                 unit, time unit (0 s, 67 min, 72 h), unit factors
  position_factor = N            increments per position unit, instead of P1 to P205
  speed_factor = X               (with position_factor) increments per sample and speed
                                 unit; default position_factor / samples per time unit
  start_block = 1..20            the block to start with (default 1)
  start_position = N             in position units (default 0)
  start_speed = N                in speed units (default 0)
  time = N                       simulated seconds (default 4)
  block = position, time, mode, speed, acceleration, deceleration, current
                                 one block in user units, time in 0.5 ms, current
                                 in mA; up to 20 lines, in table order

The rows are written while the run goes on, so a run of any length takes little
memory. With -o the file is replaced only by a complete CSV: a run that fails
leaves the old file as it was.

Exit status: 0 done, 2 wrong arguments or a file that cannot be used (the message
names the line), 1 the CSV could not be written, or the run stopped because the
model's values stopped being finite numbers (extreme motor data).
)";

} // namespace

void AddSimulateCommand(CommandDispatcher& dispatcher) {
    dispatcher.Add(
        "simulate", "simulate a run through a block list and write the traces as CSV",
        [](const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
            std::string file;
            std::string output;
            std::optional<std::uint64_t> seed;
            bool noNoise = false;
            // Prints the message together with the short usage line and returns kUsageError, so
            // each check can return the call directly.
            const auto usage = [&err](const std::string& message) {
                err << "trelvik-cli simulate: " << message
                    << "\nUsage: trelvik-cli simulate FILE [-o OUT.csv] [--seed N | --no-noise]\n";
                return CommandDispatcher::kUsageError;
            };
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                const std::string& argument = arguments[i];
                // Help wins only if it is reached before an error: in "simulate --bogus --help"
                // the loop fails on "--bogus" first.
                if (argument == "--help" || argument == "-h") {
                    out << kHelp;
                    return 0;
                }
                if (argument == "-o" || argument == "--seed") {
                    // The next argument is taken as the value even if it starts with '-': "-o
                    // --seed" writes to a file named "--seed".
                    if (i + 1 == arguments.size()) {
                        return usage(argument + " needs a value");
                    }
                    const std::string& value = arguments[++i];
                    if (argument == "-o") {
                        output = value;
                        continue;
                    }
                    std::uint64_t parsed = 0;
                    const auto [end, error] =
                        std::from_chars(value.data(), value.data() + value.size(), parsed);
                    // from_chars into an unsigned 64-bit value rejects a sign, trailing text, an
                    // empty value and overflow: "12x", "-1" and "+1" all fail.
                    if (error != std::errc{} || end != value.data() + value.size()) {
                        return usage("--seed needs a whole number, found \"" + value + "\"");
                    }
                    seed = parsed;
                } else if (argument == "--no-noise") {
                    noNoise = true;
                } else if (!argument.empty() && argument[0] == '-') {
                    return usage("unknown option " + argument);
                } else if (file.empty()) {
                    file = argument;
                } else {
                    return usage("only one FILE");
                }
            }
            if (file.empty()) {
                return usage("FILE is missing");
            }
            // This check runs after the loop, so the two flags clash whatever their order.
            if (seed && noNoise) {
                return usage("--seed and --no-noise exclude each other");
            }

            std::ifstream in(file);
            if (!in) {
                err << file << ": cannot be read\n";
                return CommandDispatcher::kUsageError;
            }
            SimulationInput input;
            // Preparation runs only on a clean parse. Because blocks then stays empty, the single
            // branch below reports whichever step failed.
            std::string error = ParseSimulationFile(in, input);
            TMotSim sim;
            std::optional<std::vector<RefTab_st>> blocks;
            if (error.empty()) {
                blocks = PrepareSimulation(input, sim, error);
            }
            if (!blocks) {
                err << file << ": " << error << '\n';
                return CommandDispatcher::kUsageError;
            }
            // Seed is set even when the noise is off. Without --seed, the seed is 1, so runs
            // repeat exactly.
            sim.Noise().SetEnabled(!noNoise);
            sim.Noise().Seed(seed.value_or(1));
            // Reports the model's English stop message under the file name and maps the stop to
            // exit status 1.
            const auto stopped = [&](const SimulationMessage& stop) {
                err << file << ": " << stop.english << '\n';
                return 1;
            };

            if (output.empty()) {
                // The sink returns the stream state after each piece, so the writer sees a failed
                // write.
                SimulationCsvWriter writer([&out](std::string_view piece) {
                    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                    return static_cast<bool>(out);
                });
                const SimulationMessage stop = sim.Simulate(std::move(*blocks), writer);
                // Finish and flush run before the stop check. Rows already sent to the stream
                // cannot be taken back, so they remain even after a stop.
                writer.Finish();
                out.flush();
                if (!stop.empty()) {
                    return stopped(stop);
                }
                // A stream that went bad at any point turns a finished run into exit status 1.
                return out ? 0 : 1;
            }
            // A failed or stopped run leaves the old file: the CSV replaces it only when whole.
            AtomicFile csv(QFile::decodeName(QByteArray::fromStdString(output)));
            // Every write failure on the file path is reported with the AtomicFile's own error
            // string.
            const auto cannotWrite = [&] {
                err << csv.errorString().toStdString() << '\n';
                return 1;
            };
            if (!csv.open()) {
                return cannotWrite();
            }
            // The sink returns the result of csv.write, so a failed write reaches the writer.
            SimulationCsvWriter writer([&csv](std::string_view piece) {
                return csv.write(
                    QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
            });
            const SimulationMessage stop = sim.Simulate(std::move(*blocks), writer);
            // Neither Finish nor commit runs on this path.
            if (!stop.empty()) {
                return stopped(stop);
            }
            // The && short-circuits: if Finish fails, commit is skipped, and either failure
            // reports the file's error string.
            return writer.Finish() && csv.commit() ? 0 : cannotWrite();
        });
}
