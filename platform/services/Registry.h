#pragma once

#include <QString>

#include <memory>
#include <string>

class QSettings;

// The program's per-user settings under the key "Software\Feldrun Electric AG\Trelvik" (QSettings
// in its native format: on Windows that very registry key, on Linux
// ~/.config/Feldrun Electric AG/Trelvik.conf, below XDG_CONFIG_HOME when that is set).
//
// Like a short-lived registry object of the original: open a sub-key ("Divers", "SaveValues",
// "Paramlist", a window's name), then test, read and write its values. Key and value names may
// hold blanks ("Edit 7"); names are compared with regard to case.
//
// A key exists once it holds a value: a key opened with canCreate but never written to is not
// kept. Writes reach the disk at flush() or when the object is destroyed.
class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens a sub-key of the program's key. Without canCreate a missing key is not opened and the
    // result is false; with it the key is opened (and created by the first write).
    bool openKey(const QString& key, bool canCreate);
    void closeKey();
    QString currentKey() const;

    bool keyExists(const QString& key) const;
    // Removes the key with all its values; false if it did not exist.
    bool deleteKey(const QString& key);

    bool valueExists(const QString& name) const;
    // Both throw RegistryError when the value is missing; readInteger also when it is not an
    // integer.
    int readInteger(const QString& name) const;
    QString readString(const QString& name) const;
    void writeInteger(const QString& name, int value);
    void writeString(const QString& name, const QString& value);

    // Writes pending changes; false if the store could not be written.
    bool flush();
    // The file (or registry path) that holds the settings.
    QString storageLocation() const;

private:
    QString valuePath(const QString& name) const;
    std::string valueErrorMessage(const QString& name, const char* problem) const;

    std::unique_ptr<QSettings> settings_;
    QString currentKey_;
};
