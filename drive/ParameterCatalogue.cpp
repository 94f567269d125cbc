/*
 * Turns the language's INI catalogue into the rows of the parameter list, and reads the markers in
 * a row's name to decide what the list may do. AnswerValue gives the value of a drive answer by
 * its response identifier.
 */
#include "ParameterCatalogue.h"

#include "IniFile.h"

namespace {

const QString kSection = QStringLiteral("Parameters");

// The match is case-sensitive, so "(RO)" does not count as a marker.
bool Marked(const QString& name, const char* marker) {
    return name.contains(QLatin1String(marker), Qt::CaseSensitive);
}

} // namespace

bool CatalogueEntry::arrayHeader() const {
    return Marked(name, "(IND)");
}

bool CatalogueEntry::readOnly() const {
    return Marked(name, "(ro)");
}

bool CatalogueEntry::writeProtected() const {
    return Marked(name, "(wp)");
}

// An array header is never writable. "(wp)" alone decides by the password, even with "(ro)"
// present. Any other row is writable unless "(ro)".
bool CatalogueEntry::writable(bool passwordEntered) const {
    if (arrayHeader()) {
        return false;
    }
    if (writeProtected()) {
        return passwordEntered;
    }
    return !readOnly();
}

QString ParameterCatalogue::fileName(bool english) {
    return english ? QStringLiteral("ParamEn.ini") : QStringLiteral("ParamDe.ini");
}

std::vector<CatalogueEntry> ParameterCatalogue::load(const QString& path) {
    const IniFile catalogue(path);
    std::vector<CatalogueEntry> entries;
    if (!catalogue.exists()) {
        return entries;
    }
    // An empty name is as good as a missing key: the row would have nothing to show.
    auto name = [&catalogue](int key) {
        return catalogue.readString(kSection, QString::number(key), QString());
    };
    // Keys without a name are skipped, so gaps in the numbering give no rows.
    for (int n = 1; n <= kLastParameter; ++n) {
        CatalogueEntry parameter{n, name(n), n, 0};
        if (parameter.name.isEmpty()) {
            continue;
        }
        entries.push_back(parameter);
        if (!parameter.arrayHeader()) {
            continue;
        }
        // For an "(IND)" parameter 3, keys 301, 302 and so on are read until the first empty name,
        // at most 256 elements.
        for (int j = 1; j <= kLastSubindex; ++j) {
            CatalogueEntry element{n * 100 + j, name(n * 100 + j), n, j};
            if (element.name.isEmpty()) {
                break;
            }
            entries.push_back(element);
        }
    }
    return entries;
}

std::int32_t AnswerValue(int responseIdentifier, std::int32_t value) {
    // Only the low 16 bits count, taken as signed: 0x0001FFFF gives -1.
    if (responseIdentifier == 1 || responseIdentifier == 4) {
        return static_cast<std::int16_t>(value & 0xFFFF);
    }
    return value;
}
