#pragma once

// Runs the queued user-interface events once and returns, leaving out keyboard and mouse input,
// so that a click cannot start a second bus transaction inside the one that is waiting. Does
// nothing on a worker thread or without a QCoreApplication.
void ProcessPendingEvents();

// Blocks the calling thread; a count of zero or below returns at once.
void SleepMilliseconds(int milliseconds);
