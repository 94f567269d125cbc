/*
 * Keeps per-user settings in a QSettings-format file, held in memory as a SettingsIniText. Each
 * write becomes a Change, applied to file_ and queued in changes_. refresh() parses the file again
 * when its stamp differs and replays the queue. flush() forces that reparse under a process-wide
 * mutex, then writes the file atomically. currentKey_ puts a '/'-separated group in front of value
 * names.
 */
#include "Registry.h"

#include "AtomicFile.h"
#include "ProgramName.h"
#include "RegistryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <sys/stat.h>

namespace {

// Where QSettings keeps the settings of this organisation and program for the user.
QString SettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + QString::fromLatin1(kOrganisationName) + QLatin1Char('/') +
           QString::fromLatin1(kApplicationName) + QStringLiteral(".conf");
}

// Two flushes at once would each merge into the same old file, and the later would drop the
// earlier one's changes.
std::mutex& FlushMutex() {
    static std::mutex mutex;
    return mutex;
}

// Sub-keys may be written the registry's way ("Divers\Sub"); QSettings separates groups with '/'.
QString GroupPath(QString key) {
    // For example, "\Divers\Sub\" becomes "Divers/Sub". A key made only of separators becomes
    // empty, which stands for the program's root key.
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.startsWith(QLatin1Char('/'))) {
        key.remove(0, 1);
    }
    while (key.endsWith(QLatin1Char('/'))) {
        key.chop(1);
    }
    return key;
}

} // namespace

Registry::Registry() : path_(SettingsPath()) {}

Registry::~Registry() {
    flush();
}

bool Registry::openKey(const QString& key, bool canCreate) {
    const QString group = GroupPath(key);
    // With canCreate the group is neither checked nor created; it appears only once a value is
    // written under it.
    if (!canCreate && !keyExists(group)) {
        return false;
    }
    currentKey_ = group;
    return true;
}

void Registry::closeKey() {
    currentKey_.clear();
}

QString Registry::currentKey() const {
    return currentKey_;
}

bool Registry::keyExists(const QString& key) const {
    const QString group = GroupPath(key);
    // The empty group is the root key; it counts as existing without the file being read.
    if (group.isEmpty()) {
        return true;
    }
    refresh();
    return file_.holdsGroup(group);
}

bool Registry::deleteKey(const QString& key) {
    const QString group = GroupPath(key);
    if (group.isEmpty() || !keyExists(group)) {
        return false;
    }
    change({group, std::nullopt});
    return true;
}

bool Registry::valueExists(const QString& name) const {
    refresh();
    return file_.value(valuePath(name)).has_value();
}

int Registry::readInteger(const QString& name) const {
    const QString value = readString(name);
    bool ok = false;
    // Base 10, so "42" gives 42, while "0x2A" or a number beyond the int range sets ok to false
    // and throws.
    const int number = value.toInt(&ok);
    if (!ok) {
        throw RegistryError(valueErrorMessage(name, "is not an integer"));
    }
    return number;
}

QString Registry::readString(const QString& name) const {
    refresh();
    const std::optional<QString> value = file_.value(valuePath(name));
    if (!value) {
        throw RegistryError(valueErrorMessage(name, "does not exist"));
    }
    return *value;
}

void Registry::writeInteger(const QString& name, int value) {
    change({valuePath(name), QString::number(value)});
}

void Registry::writeString(const QString& name, const QString& value) {
    change({valuePath(name), value});
}

bool Registry::flush() {
    if (changes_.empty()) {
        return true;
    }
    const std::lock_guard lock(FlushMutex());
    // Merge into the file as it is now, not as this object first read it.
    loaded_ = false;
    // refresh() parses the current file and replays changes_, so file_ now holds the disk state
    // plus this object's writes.
    if (!refresh()) {
        error_ = QStringLiteral("Cannot write %1: the file cannot be read")
                     .arg(QDir::toNativeSeparators(path_));
        return false;
    }
    // The settings folder may not exist yet when settings are first written.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (!AtomicFile::writeFile(path_, file_.text(), &error_)) {
        return false;
    }
    changes_.clear();
    error_.clear();
    // The next access reads the file again instead of trusting stamp_, which describes the file as
    // it was before the write.
    loaded_ = false;
    return true;
}

QString Registry::errorString() const {
    return error_;
}

QString Registry::storageLocation() const {
    return path_;
}

Registry::FileStamp Registry::stampOf(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return {};
    }
    return {true,
            static_cast<unsigned long long>(info.st_dev),
            static_cast<unsigned long long>(info.st_ino),
            static_cast<unsigned long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec),
            static_cast<long long>(info.st_mtim.tv_nsec)};
}

bool Registry::refresh() const {
    QFile file(path_);
    const bool opened = file.open(QIODevice::ReadOnly);
    // A missing file counts as empty; only a file that is present but cannot be opened fails.
    if (!opened && file.exists()) {
        return false;
    }
    // The stamp is taken through the open descriptor, so it belongs to the very file read below,
    // even if another writer renames a new file into place meanwhile.
    const FileStamp now = opened ? stampOf(file.handle()) : FileStamp{};
    if (loaded_ && now == stamp_) {
        return true;
    }
    file_ = SettingsIniText::parse(opened ? file.readAll() : QByteArray());
    // Replaying the queue in order keeps unwritten changes visible after another writer replaced
    // the file; a later change to the same path overrides an earlier one.
    for (const Change& pending : changes_) {
        apply(file_, pending);
    }
    stamp_ = now;
    loaded_ = true;
    return true;
}

void Registry::apply(SettingsIniText& file, const Change& change) {
    if (change.value) {
        file.setValue(change.path, *change.value);
    } else {
        file.removeGroup(change.path);
    }
}

void Registry::change(Change change) {
    // Refreshing first applies the change to the current file; the queued copy lets a later
    // reparse replay it.
    refresh();
    apply(file_, change);
    changes_.push_back(std::move(change));
}

QString Registry::valuePath(const QString& name) const {
    // Key "Divers" and name "Edit 7" give "Divers/Edit 7"; with no key open, the name stays at the
    // top level.
    return currentKey_.isEmpty() ? name : currentKey_ + QLatin1Char('/') + name;
}

std::string Registry::valueErrorMessage(const QString& name, const char* problem) const {
    return QStringLiteral("Registry value \"%1\" in key \"%2\" %3")
        .arg(name, currentKey_, QLatin1String(problem))
        .toStdString();
}
