// The INI reader under every file the program reads with it: each section, key and value read as
// text and as a number, and the same bytes as the message file (lanRes.plf) and as a parameter
// catalogue.
#include "FuzzInputFile.h"
#include "IniFile.h"
#include "LanguageFile.h"
#include "ParameterCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = FuzzInputFile(data, size, QStringLiteral("lanRes.plf"));
    const IniFile file(path);
    const LanguageFile messages(path);
    for (const QString& section : file.sections()) {
        for (const QString& key : file.keys(section)) {
            file.readString(section, key, QString());
            file.readInteger(section, key, -1);
        }
        messages.text(0, section);
        messages.text(1, section);
    }
    ParameterCatalogue::load(path);
    return 0;
}
