#pragma once

#include "DriveConfig.h"
#include "LineConfig.h"
#include "VirtualDrive.h"
#include "VirtualLine.h"

#include <memory>

namespace vdrive {

// The program's built-in PROFIBUS line: one virtual line for the whole process with the virtual
// drive attached, built on first use from the program's settings and the environment (drive
// address, identification number, timing, answer delay; every value has a default). The
// emulated interface libraries drive its master side.
class EmbeddedLine {
public:
    static vline::VirtualLine& line();
    static std::shared_ptr<VirtualDrive> drive();
    static vline::LineConfig config();

    // Tests: replace the line and its drive. References from line() of the old one are void.
    static void rebuild(const vline::LineConfig& config, const DriveConfig& driveConfig);
    static void rebuild(const vline::LineConfig& config);
    // Tests: drop the line and its drive; the next use builds them again from the settings and
    // the environment of that moment.
    static void reset();

    // The drive's settings for a line configuration: address, identification number and answer
    // delay from the line, the codes and the memory file from the environment.
    static DriveConfig driveConfigFor(const vline::LineConfig& config);
};

} // namespace vdrive
