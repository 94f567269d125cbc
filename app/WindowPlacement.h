#pragma once

class QWidget;

// A window's position and size kept in the registry under the window's object name ("Left",
// "Top", "Width", "Height"). Restoring applies the stored values only when the key exists and
// ignores every failure; a placement that would put the window outside every screen is moved
// back onto the nearest one.
void RestoreWindowPlacement(QWidget& window);
void SaveWindowPlacement(const QWidget& window);
