#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <mutex>

class IniFile;

// The message texts of the program: an INI file with one section per key and the entries "en"
// and "de". The file is parsed once and again only when its modification time or size changes,
// so a lookup costs a file status query and a map search. Safe to use from several threads.
class LanguageFile {
public:
    explicit LanguageFile(QString path);
    ~LanguageFile();
    LanguageFile(const LanguageFile&) = delete;
    LanguageFile& operator=(const LanguageFile&) = delete;

    QString path() const;

    // Language 0: entry "en", 1: entry "de", each with the default "Error reading Section " and
    // the key. Any other language reads nothing and gives "Error reading Section" directly
    // followed by the key.
    QString text(quint8 language, const QString& key) const;

private:
    void refresh() const;

    const QString path_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<IniFile> file_;
    mutable bool seen_ = false;
    // What the file looked like when it was parsed: existence, inode, size, modification time.
    mutable std::array<qint64, 5> stamp_{};
};
