#pragma once

// The exit statuses of trelvik-cli, the same for every command, so scripts can tell them apart.
namespace exit_status {

inline constexpr int kDone = 0;
// The drive answered with an error, or a compare found differences.
inline constexpr int kDriveError = 1;
// A wrong command line or a file that cannot be used.
inline constexpr int kUsage = 2;
// No connection to the drive, or it stopped answering.
inline constexpr int kNoConnection = 3;
// Stopped by Ctrl+C or a termination signal, as shells count it (128 + SIGINT).
inline constexpr int kInterrupted = 130;

} // namespace exit_status
