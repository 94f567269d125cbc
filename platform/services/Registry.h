#pragma once

#include "SettingsIniText.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

// The program's per-user settings under the key "Software\Feldrun Electric AG\Trelvik": the file
// ~/.config/Feldrun Electric AG/Trelvik.conf (below XDG_CONFIG_HOME when that is set) in the layout
// QSettings gives it, written through AtomicFile, so a full disk leaves the old settings.
//
// Like a short-lived registry object of the original: open a sub-key ("Divers", "SaveValues",
// "Paramlist", a window's name), then test, read and write its values. Key and value names may
// hold blanks ("Edit 7"); names are compared with regard to case.
//
// A key exists once it holds a value: a key opened with canCreate but never written to is not
// kept. Writes reach the disk at flush() or when the object is destroyed; a flush merges them into
// the file as it is then, so values that another Registry wrote meanwhile stay. Reads see the file
// as it is on the disk, with this object's unwritten changes.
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

    // Writes pending changes; false if the store could not be written, which leaves the file as
    // it was and keeps the changes for the next flush.
    bool flush();
    // Why the last flush failed: "Cannot write <file>: <reason>".
    QString errorString() const;
    // The file that holds the settings.
    QString storageLocation() const;

private:
    // A change not yet written: a value, or (without one) the removal of a key with all below it.
    struct Change {
        QString path;
        std::optional<QString> value;
    };
    // What tells one version of the file from another: a write renames a new file into place.
    struct FileStamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };

    static FileStamp stampOf(int descriptor);
    static void apply(SettingsIniText& file, const Change& change);
    // Reads the file again when it changed on the disk; false if it is there but unreadable.
    bool refresh() const;
    void change(Change change);
    QString valuePath(const QString& name) const;
    std::string valueErrorMessage(const QString& name, const char* problem) const;

    QString path_;
    QString currentKey_;
    std::vector<Change> changes_;
    // The file as last read, with changes_ applied.
    mutable SettingsIniText file_;
    mutable FileStamp stamp_;
    mutable bool loaded_ = false;
    QString error_;
};
