#include "DriveMemoryCommands.h"

#include "DriveParameters.h"
#include "ParameterAccess.h"

namespace DriveMemoryCommands {

namespace {

constexpr int kLoadDefaults = drive_parameter::kLoadDefaults;
constexpr int kSave = drive_parameter::kSaveToMemory;
constexpr int kDefaultsPauseMs = 100;
constexpr int kPollPauseMs = 70;
constexpr int kPollLimit = 11;
constexpr std::uint16_t kReady = 1;
constexpr std::uint16_t kSaved = 0;

} // namespace

void LoadDefaults(ParameterAccess& access, std::int32_t command) {
    access.write(kLoadDefaults, command);
    access.pause(kDefaultsPauseMs);
    access.write(kLoadDefaults, 0);
}

SaveResult SaveToMemory(ParameterAccess& access) {
    int result = access.write(kSave, 0);
    access.clearReceivedLowWord();
    for (int polls = 0; polls < kPollLimit && access.receivedLowWord() != kReady; ++polls) {
        access.readInput();
        access.pause(kPollPauseMs);
        access.write(kSave, 0);
    }
    if (access.receivedLowWord() != kReady) {
        return SaveResult::NotReady;
    }
    result += access.write(kSave, 1);
    for (int polls = 0; polls < kPollLimit && result == 0 && access.receivedLowWord() != kSaved;
         ++polls) {
        access.readInput();
        access.pause(kPollPauseMs);
        access.write(kSave, 1);
    }
    if (access.receivedLowWord() != kSaved) {
        return SaveResult::NotFinished;
    }
    return SaveResult::Saved;
}

} // namespace DriveMemoryCommands
