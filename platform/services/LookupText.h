#pragma once

#include <QString>
#include <QtGlobal>

// A message text from the language file lanRes.plf in the executable's folder, by UI language
// (0 English, 1 German, other values give the fallback text without reading the file) and key;
// see LanguageFile::text. A missing file or key gives "Error reading Section " and the key.
QString LookupText(quint8 language, const QString& key);
