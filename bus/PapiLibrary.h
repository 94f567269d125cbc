#pragma once

#include "PAPI.h"

#include <QString>

// The PAPI functions the Softing adapter calls, as a table: the program fills it from the PAPI
// library; tests put small fakes in.
struct PapiFunctions {
    PAPI_INIT_FN init;
    PAPI_END_FN end;
    PAPI_SND_REQ_RES_FN sendRequest;
    PAPI_RCV_CON_IND_FN receiveConfirmation;
    PAPI_SET_DATA_FN setData;
    PAPI_GET_DATA_FN getData;
};

// The result of opening the interface when the PAPI library cannot be loaded.
inline constexpr int kPapiLibraryMissing = 126;

// Loads the PAPI library once per process, on first use, by its absolute path in the program's
// own folder (never from the search path or the working directory) and keeps it loaded.
class PapiLibrary {
public:
    struct Loaded {
        const PapiFunctions* functions = nullptr; // null when loading failed
        QString error;                            // what went wrong, for the user
    };

    static Loaded load();
    // The file the program loads.
    static QString path();
};
