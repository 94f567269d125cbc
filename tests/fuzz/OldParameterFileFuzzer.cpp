// A parameter file of the older layout, as the import into the main window's controls reads it,
// and its section of additional values, which the setup-parameter download sends.
#include "BlockTable.h"
#include "FuzzInputFile.h"
#include "OldParameterFile.h"
#include "SetupParameterDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = FuzzInputFile(data, size, QStringLiteral("antrieb.kvd"));
    QString error;
    ReadOldParameterFile(path, BlockCells::kBlockCount, BlockCells::kColumns - 1, &error);
    ReadAdditionalValues(path);
    return 0;
}
