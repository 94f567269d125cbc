#pragma once

#include <cstdint>

class ParameterAccess;

// The commands of parameters 970 (load defaults) and 971 (save to the non-volatile memory).
namespace DriveMemoryCommands {

inline constexpr std::int32_t kSetupDefaults = 1;
inline constexpr std::int32_t kMotorDefaults = 2;

enum class SaveResult { Saved, NotReady, NotFinished };

// Writes 970 = command, waits 100 ms and writes 970 = 0.
void LoadDefaults(ParameterAccess& access, std::int32_t command);

// The save handshake: 971 = 0 until the drive answers 1 (ready), then 971 = 1 until it answers 0
// (saved), each side polled at most 11 times 70 ms apart; the second side is polled only while
// every handshake write so far was answered. NotReady when the drive never reported ready
// (971 = 1 is then not written), NotFinished when its last answer did not confirm the end.
SaveResult SaveToMemory(ParameterAccess& access);

} // namespace DriveMemoryCommands
