/*
 * Converts '|'-separated dialog filters to Qt name filters, and gives a file name the right
 * extension. ToQtFileFilter walks the parts in pairs and hands each pattern part to QtPatterns,
 * which trims and joins it. WithFileExtension works alone, looking only at the last '/' and the
 * last '.'.
 */
#include "FileFilter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString QtPatterns(const QString& patterns) {
    QStringList result;
    for (QString pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        if (pattern == QLatin1String("*.*")) {
            pattern = QStringLiteral("*");
        }
        if (!pattern.isEmpty()) {
            result.append(pattern);
        }
    }
    return result.join(QLatin1Char(' '));
}

} // namespace

QString ToQtFileFilter(const QString& dialogFilter) {
    static const QRegularExpression trailingPatternGroup(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = dialogFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts go in pairs of description and patterns, so with three parts the last description has
    // no patterns and is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QtPatterns(parts[i + 1]);
        if (patterns.isEmpty()) {
            continue;
        }
        QString description = parts[i];
        // Strips a final "(...)" group, so "All files (*.*)" with the patterns "*" becomes "All
        // files (*)".
        description.remove(trailingPatternGroup);
        description = description.trimmed();
        filters.append(description.isEmpty()
                           ? QStringLiteral("(%1)").arg(patterns)
                           : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters.join(QStringLiteral(";;"));
}

QString WithFileExtension(const QString& fileName, const QString& extension) {
    const qsizetype folderEnd = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString stem = fileName;
    // A dot left of the last '/' belongs to a folder, so "a.b/c" becomes "a.b/c.kvd". With no dot,
    // dot is -1 and never above folderEnd.
    if (dot > folderEnd) {
        if (fileName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0) {
            return fileName;
        }
        stem = fileName.left(dot);
    }
    return stem + QLatin1Char('.') + extension;
}
