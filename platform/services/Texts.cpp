#include "Texts.h"

#include "LookupText.h"

#include <atomic>

namespace {

std::atomic<std::uint8_t> uiLanguage{1};

} // namespace

namespace Texts {

std::uint8_t language() {
    return uiLanguage.load();
}

void setLanguage(std::uint8_t language) {
    uiLanguage.store(language);
}

bool english() {
    return language() == 0;
}

QString text(const QString& key) {
    return LookupText(language(), key);
}

QString text(const char* key) {
    return text(QString::fromLatin1(key));
}

QStringList textInEachLanguage(const QString& key) {
    return {LookupText(0, key), LookupText(1, key)};
}

} // namespace Texts
