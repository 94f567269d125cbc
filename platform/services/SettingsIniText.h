#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

// The text of the program's settings file, in the INI layout that QSettings gives it, so the file
// keeps its layout and a user's existing settings load: a section per first name of a key path
// ("Divers"), keys below it with '\' for '/' and %XX or %UXXXX for characters other than letters,
// digits, '-', '_' and '.', values quoted when they hold ',', ';' or '=' or begin or end with a
// blank, C-style escapes, a leading '@' doubled, top-level keys under [General].
//
// The program writes the file itself (through AtomicFile), because QSettings saves through
// QSaveFile, whose commit() with Qt 6.4 can report success after a buffered write ran out of space.
//
// Entries the program never changes keep the exact text they had in the file.
class SettingsIniText {
public:
    // Lines end at CRLF, LF or a lone CR; lines without '=' and comment lines (';') are skipped;
    // of two equal keys the later counts, as with QSettings.
    static SettingsIniText parse(const QByteArray& bytes);
    // Sections in the order the file had them, new ones after them by name; keys sorted.
    QByteArray text() const;

    // key: a path such as "Divers/Edit 7".
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    // Whether a key lies below the group ("Divers" holds "Divers/Language").
    bool holdsGroup(const QString& group) const;
    // Removes the key of that name and every key below it.
    void removeGroup(const QString& group);

    static QByteArray escapedKey(const QString& key);
    static QString unescapedKey(const QByteArray& key);
    static QByteArray escapedValue(const QString& value);
    static QString unescapedValue(const QByteArray& value);

private:
    // Key paths and the values as the file writes them.
    std::map<QString, QByteArray> values_;
    // Sections (first names of key paths, "" for top-level keys) in the order the file had them.
    QStringList sectionOrder_;
};
