#pragma once

// The isMBdrv functions the ifak adapter calls, as a table: the program uses the library it is
// linked with; tests put small fakes in.
struct IsMBdrvFunctions {
    int (*initDll)(const unsigned char* deviceRecords, unsigned int deviceMask,
                   unsigned char* results, void* reserved);
    int (*resetDevice)(int device, int channel);
    int (*writeCommand)(int device, int channel, const unsigned char* block, int blockLength);
    int (*getReport)(int device, int channel, unsigned char* report, int reportSize);
    int (*writeOutputData)(int device, int channel, const unsigned char* data, int offset,
                           int length, int slaveAddress);
    int (*readInputData)(int device, int channel, unsigned char* buffer, int bufferSize, int length,
                         int slaveAddress);
    int (*readDataTransferList)(int device, int channel, unsigned char* list);
    int (*stationOnline)(int device, int channel, unsigned char* online);
};

// The functions of the isMBdrv library the program is linked with.
const IsMBdrvFunctions& LinkedIsMBdrv();
