#pragma once

#include <QString>

// Where the start-up reports its steps: the splash window while it exists.
class StartupProgress {
public:
    virtual ~StartupProgress() = default;
    // Shows the text and pauses briefly so it can be read.
    virtual void showProgress(const QString& text) = 0;
    // The main window has been shown: the splash window goes.
    virtual void finish() = 0;
};
