// The ".mot" motor file of the motor-parameter tab.
#include "FuzzInputFile.h"
#include "MotorParameterFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const MotorParameterTable table = [] {
        MotorParameterTable filled;
        filled.fill();
        return filled;
    }();
    MotorParameterFile::Load(FuzzInputFile(data, size, QStringLiteral("motor.mot")), table);
    return 0;
}
