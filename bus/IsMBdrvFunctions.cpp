#include "IsMBdrvFunctions.h"

#include "isMBdrv.h"

const IsMBdrvFunctions& LinkedIsMBdrv() {
    static const IsMBdrvFunctions functions{
        InitDll,
        ResetDevice,
        DPEM_WriteCommand,
        DPEM_GetReport,
        DPEM_WriteOutputData,
        DPEM_ReadInputData,
        DPEM_ReadDataTransferList,
        DPEM_StationOnline,
    };
    return functions;
}
