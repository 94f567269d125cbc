#include "MotorParameterFile.h"

#include "AtomicFile.h"
#include "IniFile.h"
#include "MotorParameterSet.h"

#include <QFile>
#include <QFileInfo>

namespace MotorParameterFile {

namespace {

bool ContainsName(const QStringList& names, const QString& name) {
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

Loaded Load(const QString& path, const MotorParameterTable& table) {
    const QFileInfo info(path);
    QFile probe(path);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        return {LoadStatus::Unreadable, {}};
    }
    probe.close();
    const IniFile file(path);
    const QString section = QString::fromLatin1(kSection);
    if (!ContainsName(file.sections(), section)) {
        return {LoadStatus::NotMotorFile, {}};
    }
    const QStringList keys = file.keys(section);
    Loaded loaded{LoadStatus::Loaded, {}};
    for (const MotorParameter& entry : table.entries()) {
        loaded.texts.push_back(ContainsName(keys, entry.stem)
                                   ? std::optional(file.readString(section, entry.stem, {}))
                                   : std::nullopt);
    }
    return loaded;
}

SaveOutcome Save(const QString& path, const MotorParameterTable& table,
                 const std::vector<QString>& texts) {
    const std::vector<MotorParameter>& entries = table.entries();
    QByteArray content = QByteArray("[") + kSection + "]\r\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QString text = i < texts.size() ? texts[i].trimmed() : QString();
        if (!MotorParameterSet::ValueOf(text)) {
            return {false, static_cast<int>(i), {}};
        }
        content += entries[i].stem.toUtf8() + '=' + text.toUtf8() + "\r\n";
    }
    QString error;
    if (!AtomicFile::writeFile(path, content, &error)) {
        return {false, std::nullopt, error};
    }
    return {true, std::nullopt, {}};
}

} // namespace MotorParameterFile
