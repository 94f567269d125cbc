/*
 * Opens the language file beside the executable once and hands every lookup to it.
 */
#include "LookupText.h"

#include "ExecutableFolder.h"
#include "LanguageFile.h"

QString LookupText(quint8 language, const QString& key) {
    static const LanguageFile file(ExecutableFolder() + QStringLiteral("/lanRes.plf"));
    return file.text(language, key);
}
