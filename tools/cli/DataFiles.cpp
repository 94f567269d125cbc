#include "DataFiles.h"

#include "BlockTable.h"
#include "CliMessages.h"
#include "IniFile.h"
#include "IniLines.h"
#include "MotorParameterFile.h"
#include "MotorParameterSet.h"

#include <QFileInfo>

namespace data_files {

namespace {

bool Readable(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

Problem NotInteger(const QString& path, const QString& section, const QString& key,
                   const QString& value) {
    return {Problem::Kind::NotInteger, key, value, ini_lines::LineOf(path, section, key)};
}

} // namespace

QString Describe(const Problem& problem, const QString& path) {
    switch (problem.kind) {
    case Problem::Kind::Unreadable:
        return cli_message::text(cli_message::Id::CannotRead, {path});
    case Problem::Kind::NoSection:
        return cli_message::text(cli_message::Id::NoSection, {path, problem.key});
    case Problem::Kind::MissingKey:
        return cli_message::text(cli_message::Id::MissingKey, {path, problem.key});
    case Problem::Kind::NotInteger:
        break;
    }
    return cli_message::text(cli_message::Id::ValueNotInteger,
                             {path, QString::number(problem.line), problem.value, problem.key});
}

std::optional<Problem> LoadBlocks(const QString& path, BlockCells& cells) {
    const QString section = QString::fromLatin1(ref_file::kSection);
    if (!Readable(path)) {
        return Problem{Problem::Kind::Unreadable, {}, {}, 0};
    }
    const IniFile file(path);
    if (!file.sections().contains(section, Qt::CaseInsensitive)) {
        return Problem{Problem::Kind::NoSection, section, {}, 0};
    }
    const QStringList keys = file.keys(section);
    for (int row = BlockCells::kFirstBlockRow; row < BlockCells::kRows; ++row) {
        for (int column = 0; column < BlockCells::kColumns; ++column) {
            const QString key = QStringLiteral("%1/%2").arg(row).arg(column);
            if (!keys.contains(key, Qt::CaseInsensitive)) {
                return Problem{Problem::Kind::MissingKey, key, {}, 0};
            }
            const QString value = file.readString(section, key, {});
            if (!CellInteger(value)) {
                return NotInteger(path, section, key, value);
            }
            cells.setCell(column, row, value.trimmed());
        }
    }
    return std::nullopt;
}

std::optional<Problem> LoadMotorTexts(const QString& path, const MotorParameterTable& table,
                                      std::vector<QString>& texts) {
    const QString section = QString::fromLatin1(MotorParameterFile::kSection);
    const MotorParameterFile::Loaded loaded = MotorParameterFile::Load(path, table);
    switch (loaded.status) {
    case MotorParameterFile::LoadStatus::Unreadable:
        return Problem{Problem::Kind::Unreadable, {}, {}, 0};
    case MotorParameterFile::LoadStatus::NotMotorFile:
        return Problem{Problem::Kind::NoSection, section, {}, 0};
    case MotorParameterFile::LoadStatus::Loaded:
        break;
    }
    texts.clear();
    for (std::size_t i = 0; i < loaded.texts.size(); ++i) {
        const QString& stem = table.entries()[i].stem;
        if (!loaded.texts[i]) {
            return Problem{Problem::Kind::MissingKey, stem, {}, 0};
        }
        if (!MotorParameterSet::ValueOf(*loaded.texts[i])) {
            return NotInteger(path, section, stem, *loaded.texts[i]);
        }
        texts.push_back(*loaded.texts[i]);
    }
    return std::nullopt;
}

} // namespace data_files
