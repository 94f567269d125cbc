#include "WindowTexts.h"

#include "ExecutableFolder.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

void Remove(std::unique_ptr<QTranslator>& translator) {
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
}

} // namespace

WindowTexts::WindowTexts() = default;

WindowTexts::~WindowTexts() {
    Remove(qtTexts_);
    Remove(translator_);
}

bool WindowTexts::select(const QString& locale) {
    auto translator = std::make_unique<QTranslator>();
    const QString file =
        ExecutableFolder() + QStringLiteral("/locale/") + locale + QStringLiteral("/default.qm");
    const bool loaded = translator->load(file);
    Remove(qtTexts_);
    Remove(translator_);
    locale_ = locale;
    if (!loaded) {
        return false;
    }
    // Qt's catalogue goes in first, so the program's own texts take precedence over it.
    auto qtTexts = std::make_unique<QTranslator>();
    if (qtTexts->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qtTexts_ = std::move(qtTexts);
        QCoreApplication::installTranslator(qtTexts_.get());
    }
    translator_ = std::move(translator);
    QCoreApplication::installTranslator(translator_.get());
    return true;
}
