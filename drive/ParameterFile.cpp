/*
 * Converts between the parameter list's rows and a ".kvd" text file with one section. Saving turns
 * each stored value text into a decimal integer and writes "number=value" lines with CRLF endings
 * through AtomicFile. Loading reads the section back through IniFile into a map keyed by row
 * number. The name helpers adjust a chosen name before a save and screen one before a load.
 */
#include "ParameterFile.h"

#include "AtomicFile.h"
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace parameter_file {

namespace {

const QString kSection = QStringLiteral("Parameter");
const QString kExtension = QStringLiteral(".kvd");

// Only "" and a single blank count as no value; any other text goes on to the integer check in
// save.
bool StoredValue(const QString& text) {
    return !text.isEmpty() && text != QLatin1String(" ");
}

} // namespace

QString dialogFilter() {
    return QStringLiteral("Trelvik-Parameter-Datei (*.kvd)|*.kvd|Alle Dateien (*.*)|*.*");
}

// Traced examples: "a.KVD" comes back unchanged. "liste." has an empty suffix, loses its dot and
// becomes "liste.kvd". "liste.txt" keeps its first 9 - 3 - 1 = 5 characters and becomes
// "liste.kvd".
QString kvdFileName(const QString& chosen) {
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    if (suffix.compare(QLatin1String("kvd"), Qt::CaseInsensitive) == 0) {
        return chosen;
    }
    if (suffix.isEmpty()) {
        // A trailing dot is an empty extension as well.
        QString base = chosen;
        if (base.endsWith(QLatin1Char('.'))) {
            base.chop(1);
        }
        return base + kExtension;
    }
    return chosen.left(chosen.size() - suffix.size() - 1) + kExtension;
}

bool openableName(const QString& path) {
    // Matches ".kvd" anywhere in the path and in any case, so "a.KVD.bak" passes as well.
    return path.contains(kExtension, Qt::CaseInsensitive);
}

bool save(const QString& path, const std::vector<Row>& rows, QString* error) {
    QByteArray text = "[" + kSection.toLatin1() + "]\r\n";
    for (const auto& [number, value] : rows) {
        if (!StoredValue(value)) {
            continue;
        }
        bool ok = false;
        // The text is trimmed before parsing, so " 42 " is stored as "42".
        const int integer = value.trimmed().toInt(&ok, 10);
        if (!ok) {
            if (error) {
                *error = QStringLiteral("%1: '%2' is not an integer").arg(number).arg(value);
            }
            return false;
        }
        text += QByteArray::number(number) + '=' + QByteArray::number(integer) + "\r\n";
    }
    return AtomicFile::writeFile(path, text, error);
}

std::optional<Values> load(const QString& path, QString* error) {
    auto fail = [error](const QString& reason) -> std::optional<Values> {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };
    // The file is opened here only to learn whether it can be read and, if not, why; the reader
    // below gets just the path.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("%1: %2").arg(path, probe.errorString()));
    }
    probe.close();
    const IniFile file(path);
    if (!file.sections().contains(kSection, Qt::CaseInsensitive)) {
        return fail(QStringLiteral("%1: no section [%2]").arg(path, kSection));
    }
    Values values;
    for (const QString& key : file.keys(kSection)) {
        bool numberOk = false;
        const int number = key.toInt(&numberOk, 10);
        bool valueOk = false;
        const QString text = file.readString(kSection, key, QString());
        const int value = text.toInt(&valueOk, 10);
        if (!numberOk || !valueOk) {
            return fail(
                QStringLiteral("%1: '%2=%3' is not a parameter value").arg(path, key, text));
        }
        // emplace keeps the first entry when two keys give the same number, as "01" and "1" do.
        values.emplace(number, value);
    }
    return values;
}

} // namespace parameter_file
