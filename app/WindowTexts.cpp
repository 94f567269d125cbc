#include "WindowTexts.h"

#include "ExecutableFolder.h"

#include <QCoreApplication>
#include <QTranslator>

WindowTexts::WindowTexts() = default;

WindowTexts::~WindowTexts() {
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
    }
}

bool WindowTexts::select(const QString& locale) {
    auto translator = std::make_unique<QTranslator>();
    const QString file =
        ExecutableFolder() + QStringLiteral("/locale/") + locale + QStringLiteral("/default.qm");
    const bool loaded = translator->load(file);
    if (translator_) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
    }
    locale_ = locale;
    if (loaded) {
        translator_ = std::move(translator);
        QCoreApplication::installTranslator(translator_.get());
    }
    return loaded;
}
