/*
 * Maps a baud-rate code to an attempt limit and a pause in milliseconds; the slowest rates repeat
 * longest, e.g. code 0 gives 200 attempts 5 ms apart, while code 5 and unknown codes give nothing.
 */
#include "TransactionTiming.h"

std::optional<TransactionTiming> TimingForBaudRate(int baudRateCode) {
    switch (baudRateCode) {
    case 0: // 9.6 kBaud
        return TransactionTiming{200, 5};
    case 1: // 19.2 kBaud
        return TransactionTiming{100, 5};
    case 2: // 93.75 kBaud
    case 3: // 187.5 kBaud
    case 4: // 500 kBaud
    case 6: // 1.5 MBaud
    case 7: // 3 MBaud
    case 8: // 6 MBaud
        return TransactionTiming{100, 2};
    case 9: // 12 MBaud
        return TransactionTiming{100, 0};
    default:
        return std::nullopt;
    }
}
