// The simulation file of trelvik-cli: read, then converted into the model's units and checked, as
// "simulate" does before it runs the model (the run itself is not part of reading the file).
#include "SimulationFile.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    SimulationInput input;
    if (!ParseSimulationFile(in, input).empty()) {
        return 0;
    }
    TMotSim sim;
    std::string error;
    PrepareSimulation(input, sim, error);
    return 0;
}
