// trelvik-vdrive: the virtual drive as a DP slave on a serial line, for the program and
// trelvik-cli on the "RS-485 (serial adapter)" interface; one drive or several on the line. A
// drive lives as long as this process, so it keeps its values between the connections of its
// clients.
#include "FdlSlaveFrontEnd.h"
#include "PseudoTerminalPair.h"
#include "SerialPort.h"
#include "SerialServeOptions.h"
#include "SharedLine.h"
#include "VirtualDrive.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace {

// PROFIdrive PPO2: four words of parameter channel and six of process data, each way.
const std::vector<std::uint8_t> kDriveConfiguration = {0xF3, 0xF5};

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        vdrive::SerialServeOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "trelvik-vdrive: " << error << '\n' << vdrive::SerialServeOptions::kUsage;
        return 2;
    }
    // The signals that end the program wait for the main thread alone, which then ends serving
    // and removes the link; the serving thread must not take them.
    const sigset_t signals = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    namespace fs = std::filesystem;
    const fs::path path(options->path);
    std::unique_ptr<fdl::PseudoTerminalPair> pair;
    std::unique_ptr<fdl::SerialPort> port;
    fdl::ByteLine* line = nullptr;
    std::error_code ignored;
    if (fs::is_symlink(path, ignored) && !fs::exists(path, ignored)) {
        fs::remove(path, ignored); // the link of an earlier run whose terminal is gone
    }
    if (fs::exists(path, ignored)) {
        fdl::SerialFault fault;
        port = fdl::SerialPort::open(options->path, options->baudRate, fault);
        if (!port) {
            std::cerr << "trelvik-vdrive: " << fault.describe() << '\n';
            return 1;
        }
        line = port.get();
    } else {
        pair = fdl::PseudoTerminalPair::create(error);
        std::error_code linkError;
        if (pair) {
            fs::create_symlink(pair->devicePath(), path, linkError);
        }
        if (!pair || linkError) {
            std::cerr << "trelvik-vdrive: cannot create " << options->path << ": "
                      << (pair ? linkError.message() : error) << '\n';
            return 1;
        }
        line = &pair->stationEnd();
    }

    // Every drive hears the whole line, as on a real bus, and answers only its own address.
    fdl::SharedLine bus(*line);
    std::vector<std::unique_ptr<vdrive::FdlSlaveFrontEnd>> stations;
    for (const std::uint8_t address : options->addresses) {
        stations.push_back(std::make_unique<vdrive::FdlSlaveFrontEnd>(
            bus.addTap(),
            std::make_shared<vdrive::VirtualDrive>(vdrive::DriveConfig::fromEnvironment(address)),
            vdrive::FdlSlaveFrontEnd::Settings{.address = address,
                                               .baudRate = options->baudRate,
                                               .defaultConfiguration = kDriveConfiguration}));
        stations.back()->start();
        std::cout << "trelvik-vdrive: drive at address " << int(address) << " on " << options->path
                  << " at " << options->baudRate << " Bd" << std::endl;
    }
    int received = 0;
    sigwait(&signals, &received);
    for (const auto& station : stations) {
        station->stop();
    }
    if (pair) {
        fs::remove(path, ignored);
    }
    return 0;
}
