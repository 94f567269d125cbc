#include "LookupKeyScanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

QRegularExpression lookupCall() {
    // The language argument may itself be a call (language(), m_doc->language()), so one level
    // of parentheses is allowed inside it; the call may span lines.
    const QString language = R"re((?:[^(),"]|\([^()]*\))*)re";
    const QString literal = R"re("((?:[^"\\]|\\.)*)")re";
    // The key is a plain literal, one wrapped in QStringLiteral / QLatin1String / QString, or a
    // u"..."_s literal.
    const QString wrapped =
        R"re((?:QStringLiteral|QLatin1String|QLatin1StringView|QString)\s*\(\s*)re" + literal +
        R"re(\s*\))re";
    const QString plain = "u?" + literal + "(?:_s|_L1)?";
    return QRegularExpression(R"re(\bLookupText\s*\()re" + language + R"re(,\s*(?:)re" + wrapped +
                              "|" + plain + R"re()\s*\))re");
}

} // namespace

QStringList LookupKeyScanner::keysInSource(const QString& source) {
    static const QRegularExpression call = lookupCall();
    QStringList keys;
    for (auto it = call.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        keys << match.captured(1) + match.captured(2); // only one of the two forms matched
    }
    return keys;
}

QStringList LookupKeyScanner::keysInFolders(const QString& sourceRoot, const QStringList& folders) {
    QStringList keys;
    for (const QString& folder : folders) {
        QDirIterator files(QDir(sourceRoot).filePath(folder), {"*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) {
                keys << keysInSource(QString::fromUtf8(file.readAll()));
            }
        }
    }
    keys.sort();
    keys.removeDuplicates();
    return keys;
}
