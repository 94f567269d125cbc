#pragma once

/*
 * isMBdrv: the driver library of the ifak PROFIBUS interface, as the program uses it.
 *
 * A card holds up to 16 devices; device 0, channel 0 is the DP master. Commands go to the master
 * as byte blocks (DPEM_WriteCommand) and are answered by reports (DPEM_GetReport); the card runs
 * the cyclic data exchange with its slaves on its own between the calls.
 *
 * This implementation drives the virtual PROFIBUS line of the program (no card needed).
 *
 * Command block: byte 0 command code, byte 3 station address (or the master mode for
 * ISMB_CMD_SET_MODE), byte 7 length of the data from byte 8 on (ISMB_CMD_LOAD_BUS_PARAMETERS,
 * ISMB_CMD_LOAD_SLAVE_PARAMETERS), bytes 8... data.
 *
 * Report: byte 0 is 0xC0 + command code for a positive report, 0x80 + command code for a negative
 * one (byte 1 then holds the error number).
 *   - read slave diagnosis (0x21): byte 3 the station, bytes 8..13 the six standard diagnosis
 *     bytes of the slave (identification number in bytes 12 and 13). For station 0x7F (the master
 *     itself) byte 5 is 1 when the master has lost slaves it exchanged data with and must be
 *     restarted (STOP, CLEAR, OPERATE), else 0.
 *   - live list (0x35): byte 1 the length of the list that follows (1 + 2 per station, or 1 when
 *     the master is not in the token ring), then address/status pairs from byte 2 on; status 0x00
 *     passive station, 0x30 active station in the ring, 0x10 active station not ready.
 *   - every other command: byte 0 only.
 * A command the card refuses (DPEM_WriteCommand returns an error) gets no report.
 *
 * This card does not start a slave again by itself once it dropped out of data exchange: the
 * master diagnosis says so and the program restarts the master.
 */

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ISMB_DEVICE_COUNT = 16,
    ISMB_DEVICE_RECORD_SIZE = 28,
    ISMB_REPORT_SIZE = 300,

    ISMB_CMD_READ_DIAGNOSIS = 0x21,
    ISMB_CMD_LOAD_BUS_PARAMETERS = 0x24,
    ISMB_CMD_LOAD_SLAVE_PARAMETERS = 0x25,
    ISMB_CMD_SET_MODE = 0x27,
    ISMB_CMD_READ_LIVE_LIST = 0x35,

    ISMB_MODE_STOP = 0x40,
    ISMB_MODE_CLEAR = 0x80,
    ISMB_MODE_OPERATE = 0xC0,

    ISMB_MASTER_STATION = 0x7F,
    ISMB_CHANNEL_TYPE_DP_MASTER = 19
};

/* Results of the functions (and the result bytes of InitDll). The numbers follow the names the
 * program shows for interface errors. */
enum {
    ISMB_OK = 0,
    ISMB_GENERIC_ERROR = 1,
    ISMB_CALLED_TWICE = 2,
    ISMB_OPEN_FAILED = 3,      /* the device is not a DP master channel */
    ISMB_FDL_LOAD_FAILED = 4,  /* the master has no bus parameters yet */
    ISMB_NOT_OPEN = 5,         /* InitDll has not opened the device */
    ISMB_BUSY_INTERFACE = 10,  /* another program part holds the card */
    ISMB_SLAVE_NOT_OPEN = 13,  /* no slave parameter set is loaded for that station */
    ISMB_SLAVE_NOT_FOUND = 14, /* no station answers at that address */
    ISMB_ILLEGAL_CONFIG = 15,  /* a bus or slave parameter set the master cannot use */
    ISMB_BAD_LENGTH = 19,      /* a block or buffer length that does not fit */
    ISMB_NO_REPORT = 7,        /* DPEM_GetReport: no report yet, poll again */
    ISMB_NORESULT = 21         /* the card did not answer in time (the program gives up
                                  waiting for a report or for the master after 5 s) */
};

/* Opens the devices whose bit is set in deviceMask. deviceRecords holds ISMB_DEVICE_COUNT
 * records of ISMB_DEVICE_RECORD_SIZE bytes: byte 12 the channel type (ISMB_CHANNEL_TYPE_DP_MASTER),
 * bytes 14..15 the watchdog time in ms (little endian). results receives one byte per device.
 * Returns 0 when every selected device is ready. reserved must be null. */
int InitDll(const unsigned char* deviceRecords, unsigned int deviceMask, unsigned char* results,
            void* reserved);

/* Closes the device and releases the card. */
int ResetDevice(int device, int channel);

/* Sends a command block of blockLength bytes (at least 8 + the data length in byte 7). */
int DPEM_WriteCommand(int device, int channel, const unsigned char* block, int blockLength);

/* Takes the oldest pending report into report (reportSize bytes, at least ISMB_REPORT_SIZE).
 * Returns ISMB_NO_REPORT when none is pending, else 0. */
int DPEM_GetReport(int device, int channel, unsigned char* report, int reportSize);

/* Writes length bytes of output data for the slave at offset in its output image. */
int DPEM_WriteOutputData(int device, int channel, const unsigned char* data, int offset, int length,
                         int slaveAddress);

/* Reads length bytes of the slave's input image into buffer (bufferSize bytes). Waits for the
 * next bus cycle so that a polling reader sees every cycle once. */
int DPEM_ReadInputData(int device, int channel, unsigned char* buffer, int bufferSize, int length,
                       int slaveAddress);

/* Fills a 16-byte bit list: bit (n % 8) of byte n / 8 is set when station n took part in data
 * exchange in the last bus cycle. */
int DPEM_ReadDataTransferList(int device, int channel, unsigned char* list);

/* Sets *online to nonzero when the master takes part in the token ring. */
int DPEM_StationOnline(int device, int channel, unsigned char* online);

#ifdef __cplusplus
}
#endif
