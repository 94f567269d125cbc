#include "QtDialogService.h"
#include "TVersionInformation.h"
#include "TrelvikApplication.h"
#include "TrelvikProgram.h"
#include "VersionBlock.h"

#include <cstdio>
#include <cstring>

// The about window reads "<ProductName> was programmed by <Comments>" and
// "Copyright by <LegalCopyright>", so these two fields carry only the names.
TRELVIK_VERSION_BLOCK("Feldrun Electric AG",
                      "Commissioning and test tool for PROFIBUS-DP positioning drives",
                      TRELVIK_VERSION, "trelvik", "Feldrun Electric AG, 2026", "", "trelvik",
                      "Trelvik", TRELVIK_VERSION, "Feldrun Electric AG");

namespace {

constexpr const char* kUsage = "Usage: trelvik [/NOSPLASH] [--help] [--version]\n"
                               "Commissioning and test tool for PROFIBUS-DP positioning drives.\n\n"
                               "  /NOSPLASH   start without the splash window (any letter case)\n"
                               "  --help      show this text and end\n"
                               "  --version   show the program's version and end\n";

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            const TVersionInformation version{QString()};
            std::printf("%s %s\n", qPrintable(version.text(TVersionInformation::ProductName)),
                        qPrintable(version.text(TVersionInformation::FileVersion)));
            return 0;
        }
    }
    TrelvikApplication application(argc, argv);
    QtDialogService dialogs;
    application.setExceptionDisplay(&dialogs);
    TrelvikProgram program(dialogs, QCoreApplication::arguments());
    return program.run();
}
