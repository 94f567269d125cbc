#pragma once

/*
 * PAPI: the programming interface of the Softing PROFIBUS interface, as the program uses it.
 * The program loads this library on first use (dlopen by absolute path from its own folder) and
 * looks the functions up by name; the PAPI_*_FN types describe them.
 *
 * This implementation drives the virtual PROFIBUS line of the program (no card needed).
 *
 * Every request starts with a service description block; every confirmation fills one. The
 * confirmation of a request carries primitive PAPI_PRIMITIVE_CONFIRMATION, and result 0 when
 * positive. The requests understood (layer, service, request data):
 *   - PAPI_LAYER_FMB / 0x1B  set configuration (40 bytes)
 *   - PAPI_LAYER_DP  / 0xC1  master set-up (39 bytes: 0, 0, 32-byte name, 0, 3, 0, 0xE0, 0xFF)
 *   - PAPI_LAYER_DP  / 0xE1  load bus parameters (header: set length 66 in host order, 0,
 *                            station 127, 2 bytes 0; then the 66-byte DP bus parameter set) or
 *                            load slave parameters (same header with the slave's address and
 *                            length 37; then the 37-byte DP slave parameter set)
 *   - PAPI_LAYER_DP  / 0xC2  set mode (0, 0x80, mode: 0x40 STOP, 0x80 CLEAR, 0xC0 OPERATE)
 *   - PAPI_LAYER_DP  / 0x03  identify (1 byte: station). Confirmation on layer
 *                            PAPI_LAYER_DP_IDENTIFY, service 3: data bytes 0..1 status (0 = the
 *                            station answered), bytes 10..11 its identification number (high,
 *                            low)
 *   - PAPI_LAYER_DP  / 0xE8  get I/O offsets (2 bytes: 6, slave address). Confirmation data:
 *                            bytes 6..7 input offset, 8..9 output offset (host order), byte 10
 *                            input length, byte 11 output length
 *   - PAPI_LAYER_FMB / 0x1A  live list. Confirmation data: byte 1 the number n of stations,
 *                            addresses from byte 2 (every second byte), their statuses from
 *                            byte 259 (every second byte): 0 passive station, 1 active station
 *                            not ready, 2 active station ready for the ring, 3 active station
 *                            in the ring. Result PAPI_RESULT_NEGATIVE while the master is not
 *                            in the token ring.
 * A request the card cannot take (unknown service, wrong length) is refused by
 * profi_snd_req_res and gets no confirmation; a request the master cannot carry out is
 * confirmed with a negative result.
 * Process data live in data area PAPI_AREA_DP_IMAGE at the offsets the I/O offsets confirmation
 * gives. This card starts a slave that dropped out of data exchange again by itself.
 *
 * The program gives up waiting for a confirmation after 5 s with the result 21.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    unsigned short communicationReference;
    unsigned char layer;
    unsigned char service;
    unsigned char primitive;
    unsigned char invokeId;
    short result;
} PAPI_SERVICE_DESCRIPTION;

enum {
    PAPI_LAYER_FMB = 5,
    PAPI_LAYER_DP = 11,
    PAPI_LAYER_DP_IDENTIFY = 12,

    PAPI_PRIMITIVE_REQUEST = 0,
    PAPI_PRIMITIVE_CONFIRMATION = 1,
    PAPI_PRIMITIVE_INDICATION = 2,

    PAPI_AREA_DP_IMAGE = 0x80,
    PAPI_MAX_DATA = 512
};

/* Function results. */
enum {
    PAPI_OK = 0,
    PAPI_RECEIVED = 1,         /* profi_rcv_con_ind: a confirmation was received */
    PAPI_NOT_INITIALISED = 2,  /* profi_init has not run */
    PAPI_BUSY_INTERFACE = 10,  /* another program part holds the card */
    PAPI_BAD_LENGTH = 19,      /* a length that does not fit */
    PAPI_UNKNOWN_SERVICE = 30, /* layer or service not understood */
    PAPI_QUEUE_FULL = 31,      /* too many confirmations not yet fetched */
    PAPI_NOT_CONFIGURED = 32,  /* no slave is configured at that place of the image */
    PAPI_NO_DATA_EXCHANGE = 33 /* profi_get_data: the slave is not in data exchange */
};

/* Negative results in a confirmation's result field. */
enum { PAPI_RESULT_NEGATIVE = -1, PAPI_RESULT_NO_ANSWER = -2 };

int profi_init(unsigned short board, unsigned short channel, unsigned short options);
int profi_end(void);
/* Sends a request. data may be null when dataLength is 0; reserved must be 0. */
int profi_snd_req_res(const PAPI_SERVICE_DESCRIPTION* description, const void* data,
                      unsigned short dataLength, int reserved);
/* Fetches the oldest confirmation or indication: returns 0 when there is none, PAPI_RECEIVED
 * when description and data (*dataLength bytes at most, set to the bytes filled) were filled. */
int profi_rcv_con_ind(PAPI_SERVICE_DESCRIPTION* description, void* data,
                      unsigned short* dataLength);
int profi_set_data(unsigned char area, unsigned short offset, unsigned char length,
                   const void* data);
/* Reads *length bytes; waits for the next bus cycle so that a polling reader sees every cycle. */
int profi_get_data(unsigned char area, unsigned short offset, unsigned char* length, void* data);

typedef int (*PAPI_INIT_FN)(unsigned short, unsigned short, unsigned short);
typedef int (*PAPI_END_FN)(void);
typedef int (*PAPI_SND_REQ_RES_FN)(const PAPI_SERVICE_DESCRIPTION*, const void*, unsigned short,
                                   int);
typedef int (*PAPI_RCV_CON_IND_FN)(PAPI_SERVICE_DESCRIPTION*, void*, unsigned short*);
typedef int (*PAPI_SET_DATA_FN)(unsigned char, unsigned short, unsigned char, const void*);
typedef int (*PAPI_GET_DATA_FN)(unsigned char, unsigned short, unsigned char*, void*);

#ifdef __cplusplus
}
#endif
