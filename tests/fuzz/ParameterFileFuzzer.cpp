// The ".kvd" parameter file of the parameter list, as its Open reads it.
#include "FuzzInputFile.h"
#include "ParameterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    parameter_file::load(FuzzInputFile(data, size, QStringLiteral("liste.kvd")), &error);
    return 0;
}
