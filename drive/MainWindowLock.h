#pragma once

class ParameterTab;

// After a parameter list was loaded and written, the drive may hold setup values the main window
// does not show. Locks the main window until they are read again: every control disabled with the
// not-allowed cursor, the Parameter tab active, and only the way to its "Lesen" button (shown in
// bold) and to the parameter list open. The tab's read lifts the lock.
void LockMainWindowUntilRead(ParameterTab& tab);
