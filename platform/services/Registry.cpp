#include "Registry.h"

#include "ProgramName.h"
#include "RegistryError.h"

#include <QSettings>

namespace {

// Sub-keys may be written the registry's way ("Divers\Sub"); QSettings separates groups with '/'.
QString GroupPath(QString key) {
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

Registry::Registry()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QString::fromLatin1(kOrganisationName),
                                            QString::fromLatin1(kApplicationName))) {}

Registry::~Registry() = default;

bool Registry::openKey(const QString& key, bool canCreate) {
    const QString group = GroupPath(key);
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
    if (group.isEmpty()) {
        return true;
    }
    settings_->beginGroup(group);
    const bool exists = !settings_->allKeys().isEmpty();
    settings_->endGroup();
    return exists;
}

bool Registry::deleteKey(const QString& key) {
    const QString group = GroupPath(key);
    if (group.isEmpty() || !keyExists(group)) {
        return false;
    }
    settings_->remove(group);
    return true;
}

bool Registry::valueExists(const QString& name) const {
    return settings_->contains(valuePath(name));
}

int Registry::readInteger(const QString& name) const {
    const QVariant value = settings_->value(valuePath(name));
    if (!value.isValid()) {
        throw RegistryError(valueErrorMessage(name, "does not exist"));
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) {
        throw RegistryError(valueErrorMessage(name, "is not an integer"));
    }
    return number;
}

QString Registry::readString(const QString& name) const {
    const QVariant value = settings_->value(valuePath(name));
    if (!value.isValid()) {
        throw RegistryError(valueErrorMessage(name, "does not exist"));
    }
    return value.toString();
}

void Registry::writeInteger(const QString& name, int value) {
    settings_->setValue(valuePath(name), value);
}

void Registry::writeString(const QString& name, const QString& value) {
    settings_->setValue(valuePath(name), value);
}

bool Registry::flush() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QString Registry::storageLocation() const {
    return settings_->fileName();
}

QString Registry::valuePath(const QString& name) const {
    return currentKey_.isEmpty() ? name : currentKey_ + QLatin1Char('/') + name;
}

std::string Registry::valueErrorMessage(const QString& name, const char* problem) const {
    return QStringLiteral("Registry value \"%1\" in key \"%2\" %3")
        .arg(name, currentKey_, QLatin1String(problem))
        .toStdString();
}
