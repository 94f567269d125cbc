#pragma once

#include <QString>

// Where bus operations report progress: the main window's one-panel status bar. Called on the
// user-interface thread only.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setStatusText(const QString& text) = 0;
};
