#pragma once

// Ctrl+C and termination requests. The signal handler only sets a flag; commands look at it
// between steps and end cleanly, the drive session closes as the program's close does. A second
// Ctrl+C ends the process at once.
namespace interruption {

// Routes SIGINT and SIGTERM to the flag.
void install();
bool requested();
// Tests: raise and clear the flag without a signal.
void request();
void clear();

} // namespace interruption
