#include "EmbeddedLine.h"

#include "ProgramName.h"

#include <QSettings>
#include <QString>

#include <iostream>
#include <mutex>

namespace vdrive {

namespace {

struct Instance {
    std::mutex mutex;
    vline::LineConfig config;
    std::shared_ptr<VirtualDrive> drive;
    std::unique_ptr<vline::VirtualLine> line;
};

Instance& instance() {
    static Instance i;
    return i;
}

void build(Instance& i, const vline::LineConfig& config, const DriveConfig& driveConfig) {
    i.line.reset(); // stops the old line's thread before its drive goes
    i.config = config;
    i.drive = std::make_shared<VirtualDrive>(driveConfig);
    i.line = std::make_unique<vline::VirtualLine>(config.timing);
    const vline::LineResult attached = i.line->attach(config.driveAddress, i.drive);
    if (attached != vline::LineResult::Ok) {
        std::cerr << "vdrive: the drive cannot sit at address " << int{config.driveAddress} << ": "
                  << vline::describe(attached) << "\n";
    }
}

Instance& built() {
    Instance& i = instance();
    if (!i.line) {
        QSettings settings(QString::fromLatin1(kOrganisationName),
                           QString::fromLatin1(kApplicationName));
        const vline::LineConfig config = vline::LineConfig::load(&settings, std::cerr);
        build(i, config, EmbeddedLine::driveConfigFor(config));
    }
    return i;
}

} // namespace

vline::VirtualLine& EmbeddedLine::line() {
    Instance& i = instance();
    std::lock_guard lock(i.mutex);
    return *built().line;
}

std::shared_ptr<VirtualDrive> EmbeddedLine::drive() {
    Instance& i = instance();
    std::lock_guard lock(i.mutex);
    return built().drive;
}

vline::LineConfig EmbeddedLine::config() {
    Instance& i = instance();
    std::lock_guard lock(i.mutex);
    return built().config;
}

void EmbeddedLine::rebuild(const vline::LineConfig& config, const DriveConfig& driveConfig) {
    Instance& i = instance();
    std::lock_guard lock(i.mutex);
    build(i, config, driveConfig);
}

void EmbeddedLine::rebuild(const vline::LineConfig& config) {
    rebuild(config, driveConfigFor(config));
}

void EmbeddedLine::reset() {
    Instance& i = instance();
    std::lock_guard lock(i.mutex);
    i.line.reset(); // stops the line's thread before its drive goes
    i.drive.reset();
}

DriveConfig EmbeddedLine::driveConfigFor(const vline::LineConfig& config) {
    DriveConfig d = DriveConfig::fromEnvironment(config.driveAddress);
    d.identNumber = config.identNumber;
    d.answerDelay = std::chrono::milliseconds(config.answerDelayMs);
    return d;
}

} // namespace vdrive
