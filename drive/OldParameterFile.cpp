/*
 * Reads an old-layout parameter file into an OldParameterFile without touching any control.
 * ReadOldParameterFile checks the name, checks that the file opens and that it has section
 * "Value", and then reads "Value" and "Block control" through one SectionReader each. Each reader
 * notes the first key whose text is not a number and gives back the default for it. SetEdit keeps
 * one text per edit name, so a later key for the same edit replaces an earlier one but keeps the
 * first-named position. The readers' problems are checked only after every read, and "Value" is
 * checked before "Block control".
 */
#include "OldParameterFile.h"

#include "IniFile.h"
#include "ParameterFile.h"

#include <QFile>

#include <algorithm>

namespace {

const QString kValues = QStringLiteral("Value");
const QString kBlocks = QStringLiteral("Block control");

// A reading of one section that remembers the first key whose number is not a number.
class SectionReader {
public:
    SectionReader(const IniFile& file, QString section)
        : file_(file), section_(std::move(section)) {}

    bool has(const QString& key) const {
        return file_.keys(section_).contains(key, Qt::CaseInsensitive);
    }

    // A missing key or an empty value gives the default without counting as a problem.
    int integer(const QString& key, int defaultValue) {
        const QString text = file_.readString(section_, key, QString());
        if (text.isEmpty()) {
            return defaultValue;
        }
        // Only a text that is no number gives each of two different defaults back.
        const int value = file_.readInteger(section_, key, 0);
        // For "12", both reads give 12, and for "0" both give 0. For "abc" they give 0 and then 1,
        // so only that text is recorded.
        if (value == 0 && file_.readInteger(section_, key, 1) == 1) {
            // Only the first bad key is kept. Later bad keys still return the default but leave
            // the report unchanged.
            if (badKey_.isEmpty()) {
                badKey_ = key;
                badText_ = text;
            }
            return defaultValue;
        }
        return value;
    }

    QString text(const QString& key, const QString& defaultValue) const {
        return file_.readString(section_, key, defaultValue);
    }

    // Empty when every number read was one.
    QString problem() const {
        return badKey_.isEmpty()
                   ? QString()
                   : QStringLiteral("[%1] %2=%3 is not a number").arg(section_, badKey_, badText_);
    }

private:
    const IniFile& file_;
    QString section_;
    QString badKey_;
    QString badText_;
};

// An edit already named keeps its place in the list and only gets the new text, so the list holds
// each name once.
void SetEdit(OldParameterFile& contents, const QString& control, const QString& text) {
    auto& edits = contents.edits;
    const auto named = std::find_if(edits.begin(), edits.end(),
                                    [&control](const auto& edit) { return edit.first == control; });
    if (named == edits.end()) {
        edits.emplace_back(control, text);
    } else {
        named->second = text;
    }
}

// Gives an empty string for a name that was never set.
QString EditText(const OldParameterFile& contents, const QString& control) {
    for (const auto& [name, text] : contents.edits) {
        if (name == control) {
            return text;
        }
    }
    return QString();
}

} // namespace

std::optional<OldParameterFile> ReadOldParameterFile(const QString& path, int blockRows,
                                                     int blockColumns, QString* error) {
    auto fail = [error](const QString& reason) -> std::optional<OldParameterFile> {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    };
    if (!parameter_file::openableName(path)) {
        return fail(QString());
    }
    // Opening once with QFile yields the system's error text for an unreadable file before the
    // contents are parsed.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("%1: %2").arg(path, probe.errorString()));
    }
    probe.close();
    const IniFile file(path);
    // The section name is matched case-insensitively, so "[value]" is accepted too.
    if (!file.sections().contains(kValues, Qt::CaseInsensitive)) {
        return fail(QStringLiteral("%1: no section [%2]").arg(path, kValues));
    }

    OldParameterFile contents;
    SectionReader values(file, kValues);
    const QString zero = QStringLiteral("0");
    // key is the name in the file, control the edit's object name. defaultValue is what readString
    // is given for that key.
    auto edit = [&](const char* key, const char* control, const QString& defaultValue) {
        SetEdit(contents, QString::fromLatin1(control),
                values.text(QString::fromLatin1(key), defaultValue));
    };
    // A list is recorded only when its key is present. Its index goes through integer(), so a
    // non-number is reported and yields 0.
    auto choice = [&](const char* key) {
        const QString name = QString::fromLatin1(key);
        if (values.has(name)) {
            contents.choices.push_back({name, values.integer(name, 0)});
        }
    };

    // The order of these calls fixes the order of choices and of first-named edits, which the
    // import follows when applying them.
    choice("Achsart_CB");
    choice("Telegramm_CB");
    edit("Weg_p_Um_ED", "Weg_p_Um_ED", zero);
    edit("Getriebeunters_ED", "Getriebeunters_ED", zero);
    choice("Einheit_CB");
    choice("Gesch_CB");
    edit("anfangEnd", "anfangEnd_ED", zero);
    edit("EndeEnd", "EndeEnd_ED", zero);
    edit("Edit 7", "Edit7", zero);
    edit("Edit 8", "Edit8", zero);
    edit("P_pos", "P_pos_ED", zero);
    edit("I_pos", "I_pos_ED", zero);
    edit("P_gesch", "P_gesch_ED", zero);
    edit("I_gesch", "I_gesch_ED", zero);
    edit("Sollpos2_ED", "Sollpos2_ED", zero);
    edit("Lageist_ED", "Lageist_ED", zero);
    edit("Edit 14", "Edit14", zero);
    edit("Sollpos3_ED", "Sollpos3_ED", zero);
    edit("Sollgesch_ED", "Sollgesch_ED", zero);
    edit("maxSollstrom_ED", "maxSollstrom_ED", zero);
    edit("Edit 23", "IDNum_ED", zero);
    contents.controlWordText = values.text(QStringLiteral("STW_CB"), zero);
    // Some edits are fed by several keys (ziel_ED by "Ziel_ED" and "Ende", anfang_ED by "Anfang"
    // and "anfang_ED", P_pos_ED by "P_pos" and "P pos"). The text of the last call stays.
    edit("Ziel_ED", "ziel_ED", QStringLiteral("3000"));
    edit("Anfang", "anfang_ED", zero);
    edit("Ende", "ziel_ED", zero);
    edit("P pos", "P_pos_ED", zero);
    edit("I pos", "I_pos_ED", zero);
    edit("P gesch", "P_gesch_ED", zero);
    edit("I gesch", "I_gesch_ED", zero);
    edit("anfang_ED", "anfang_ED", QStringLiteral("-3000"));
    // Taken after all edits are set, so the gains carry the text that the deciding key left.
    contents.controllerGains = {
        EditText(contents, QStringLiteral("P_pos_ED")),
        EditText(contents, QStringLiteral("I_pos_ED")),
        EditText(contents, QStringLiteral("P_gesch_ED")),
        EditText(contents, QStringLiteral("I_gesch_ED")),
    };
    // The keys are Ext1 to Ext4 and ExtOut1 to ExtOut4. Inputs keep only the low byte: 300 becomes
    // 44, and -1 becomes 255.
    for (int i = 0; i < 4; ++i) {
        contents.externalInputs[i] =
            static_cast<std::uint8_t>(values.integer(QStringLiteral("Ext%1").arg(i + 1), 0) & 0xFF);
        contents.externalOutputs[i] = values.integer(QStringLiteral("ExtOut%1").arg(i + 1), 0);
    }

    SectionReader blocks(file, kBlocks);
    for (int row = 1; row <= blockRows; ++row) {
        for (int column = 1; column <= blockColumns; ++column) {
            // The key is "column;row", for example "2;5" for column 2, row 5. A missing cell is
            // stored as "0".
            const int value = blocks.integer(QStringLiteral("%1;%2").arg(column).arg(row), 0);
            contents.blockCells[{column, row}] = QString::number(value);
        }
    }

    // The first non-empty problem ends the read, so a bad number in "Value" is reported before one
    // in "Block control".
    for (const QString& problem : {values.problem(), blocks.problem()}) {
        if (!problem.isEmpty()) {
            return fail(QStringLiteral("%1: %2").arg(path, problem));
        }
    }
    return contents;
}
