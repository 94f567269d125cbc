/*
 * Serves message texts from an INI file and parses it again only when its stat stamp changes.
 * text() takes the mutex, lets refresh() compare stamps and rebuild file_ if needed, then reads
 * the en or de entry of the section named by the key.
 */
#include "LanguageFile.h"

#include "IniFile.h"

#include <QFile>

#include <sys/stat.h>

LanguageFile::LanguageFile(QString path) : path_(std::move(path)) {}

LanguageFile::~LanguageFile() = default;

QString LanguageFile::path() const {
    return path_;
}

QString LanguageFile::text(quint8 language, const QString& key) const {
    if (language > 1) {
        return QStringLiteral("Error reading Section") + key;
    }
    const QString entry = language == 0 ? QStringLiteral("en") : QStringLiteral("de");
    std::lock_guard lock(mutex_);
    refresh();
    return file_->readString(key, entry, QStringLiteral("Error reading Section ") + key);
}

// Called with mutex_ held.
void LanguageFile::refresh() const {
    struct stat status {};
    // A failed stat leaves an all-zero stamp. A file that vanishes is therefore parsed again once,
    // then stays cached until it reappears or changes.
    std::array<qint64, 5> stamp{};
    if (::stat(QFile::encodeName(path_).constData(), &status) == 0) {
        stamp = {1, static_cast<qint64>(status.st_ino), static_cast<qint64>(status.st_size),
                 static_cast<qint64>(status.st_mtim.tv_sec),
                 static_cast<qint64>(status.st_mtim.tv_nsec)};
    }
    if (seen_ && stamp == stamp_) {
        return;
    }
    file_ = std::make_unique<IniFile>(path_);
    seen_ = true;
    stamp_ = stamp;
}
