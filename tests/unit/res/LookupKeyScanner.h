#pragma once

#include <QString>
#include <QStringList>

// Finds the message keys that program code passes as string literals to LookupText, so a test
// can check that the language file holds a text for every one of them, including keys that
// code written later adds.
class LookupKeyScanner {
public:
    // Keys of every call LookupText(<language>, "Key") in a piece of C++ source. A key that is
    // built at run time ("Fehler-" + code) is not a literal and is not reported.
    static QStringList keysInSource(const QString& source);

    // Keys in every .cpp and .h file below the given folders of the source tree (sorted, unique).
    static QStringList keysInFolders(const QString& sourceRoot, const QStringList& folders);
};
