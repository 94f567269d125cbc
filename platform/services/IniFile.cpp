#include "IniFile.h"

#include "AtomicFile.h"
#include "IniTextDecoding.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>
#include <optional>

// The distribution's SimpleIni keeps its template definitions behind SI_IMPLEMENTATION; compiling
// them here keeps the program free of the packaged library and its Unicode dependencies, which
// the char interface does not use.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

struct IniFile::Data {
    // CSimpleIniA compares section and key names without regard to (ASCII) case. Multi-key mode
    // keeps every duplicate in file order, so a lookup finds the first one, as Windows does.
    CSimpleIniA ini{true, true, false};
};

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

QString SingleLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

std::optional<int> ParseProfileInteger(QString text) {
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    const auto isDigit = [base](QChar c) {
        const char16_t u = c.unicode();
        const bool decimal = u >= u'0' && u <= u'9';
        return base == 10 ? decimal
                          : decimal || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), isDigit)) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong magnitude = text.toLongLong(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// A section header without its closing bracket would make the parser run the header on into the
// following lines and file their keys under an invented section. Such a line is damaged: it is
// dropped together with the keys below it, up to the next sound header, so that no key lands in a
// section the file does not name.
QString WithoutDamagedSections(QStringList lines) {
    bool insideDamagedSection = false;
    lines.removeIf([&insideDamagedSection](const QString& line) {
        const QString start = line.trimmed();
        if (start.startsWith(QLatin1Char('['))) {
            insideDamagedSection = !start.contains(QLatin1Char(']'));
        }
        return insideDamagedSection;
    });
    return lines.join(QLatin1Char('\n'));
}

// Names in the order the file holds them (new ones at the end).
QStringList InFileOrder(CSimpleIniA::TNamesDepend names) {
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const CSimpleIniA::Entry& entry : names) {
        result.append(QString::fromUtf8(entry.pItem));
    }
    return result;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)), data_(std::make_unique<Data>()) {
    data_->ini.SetSpaces(false);
    data_->ini.SetMultiLine(false);
    data_->ini.SetQuotes(false);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    exists_ = true;
    data_->ini.LoadData(Utf8(WithoutDamagedSections(IniTextLines(DecodeIniText(file.readAll())))));
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

bool IniFile::exists() const {
    return exists_;
}

QString IniFile::path() const {
    return path_;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const char* value = data_->ini.GetValue(Utf8(section).c_str(), Utf8(key).c_str());
    return value ? QString::fromUtf8(value) : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const char* value = data_->ini.GetValue(Utf8(section).c_str(), Utf8(key).c_str());
    if (!value) {
        return defaultValue;
    }
    return ParseProfileInteger(QString::fromUtf8(value)).value_or(defaultValue);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const std::string sectionName = Utf8(section.trimmed());
    std::string keyName = Utf8(SingleLine(key).trimmed());
    // An existing entry keeps the spelling it has in the file, as with Windows.
    CSimpleIniA::TNamesDepend keys;
    data_->ini.GetAllKeys(sectionName.c_str(), keys);
    for (const CSimpleIniA::Entry& existing : keys) {
        if (QString::fromUtf8(existing.pItem)
                .compare(QString::fromStdString(keyName), Qt::CaseInsensitive) == 0) {
            keyName = existing.pItem;
            break;
        }
    }
    data_->ini.SetValue(sectionName.c_str(), keyName.c_str(),
                        Utf8(SingleLine(value).trimmed()).c_str(), nullptr, true);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

QStringList IniFile::sections() const {
    CSimpleIniA::TNamesDepend names;
    data_->ini.GetAllSections(names);
    QStringList result = InFileOrder(names);
    // Lines above the first section header belong to no section; Windows ignores them.
    result.removeAll(QString());
    return result;
}

QStringList IniFile::keys(const QString& section) const {
    CSimpleIniA::TNamesDepend names;
    data_->ini.GetAllKeys(Utf8(section).c_str(), names);
    return InFileOrder(names);
}

bool IniFile::save(QString* error) const {
    std::string text;
    if (data_->ini.Save(text) < 0) {
        if (error) {
            *error = QStringLiteral("Cannot write %1: out of memory")
                         .arg(QDir::toNativeSeparators(path_));
        }
        return false;
    }
    QByteArray bytes = QByteArray::fromStdString(text);
    bytes.replace("\r", "");
    bytes.replace("\n", "\r\n");

    return AtomicFile::writeFile(path_, bytes, error);
}
