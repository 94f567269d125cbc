#pragma once

#include <QString>

// Turns a file dialog filter of descriptions and patterns in turn, separated by '|'
// ("Parameter files (*.kvd)|*.kvd|All files (*.*)|*.*"), into Qt's name filter
// ("Parameter files (*.kvd);;All files (*)"). A pattern group in a description is replaced by the
// patterns that really apply; several patterns (";"-separated) are listed with blanks; "*.*"
// becomes "*", so that files without an extension are listed too. A description without
// patterns is left out.
QString ToQtFileFilter(const QString& dialogFilter);

// The name a data file is saved under: an extension other than the file kind's (compared without
// regard to case) is replaced by it, and a name without one gets it ("liste.txt" and "liste"
// become "liste.kvd" for the extension "kvd"). Folders with dots in their names stay as they are.
QString WithFileExtension(const QString& fileName, const QString& extension);
