#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The UI language and the message texts in it. The language is set at start-up and by the
// language switch; the cyclic thread and the parameter transactions ask for texts from their own
// threads, so the language is held as one atomic value.
namespace Texts {

// 0 English, 1 German (the default until the stored language is read). Other stored values are
// kept as they are: their looked-up texts are the fallback and their built-in texts German.
std::uint8_t language();
void setLanguage(std::uint8_t language);

// Only language 0 is English.
bool english();

// The message text of the key in the UI language; see LookupText.
QString text(const QString& key);
QString text(const char* key);
// The message text of the key in English and in German, for room that fits either.
QStringList textInEachLanguage(const QString& key);

} // namespace Texts
