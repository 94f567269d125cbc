#pragma once

#include <Qt>

class QWidget;

// Enables or disables every named control of a window and gives it the cursor (the hourglass
// while a long bus operation runs), processing pending events after each control so the window
// keeps painting. The menu bar, the status bar and the windows the form owns (with their controls)
// are not controls in this sense.
void SetFormControlsEnabled(QWidget& form, bool enabled, Qt::CursorShape cursor);
