/*
 * Wraps a drive link so each read and write passes through note, which keeps the result code and
 * parameter name of the first transaction that returned non-zero. Later failures are not kept, and
 * each call still returns its own result unchanged.
 */
#include "WatchedLink.h"

#include "BlockTableTransfer.h"

namespace {

// The block table's writes name their element in the code: 2001 to 2008 are parameter 20,
// subindexes 1 to 8.
QString ParameterName(int code, int index) {
    // Codes from kSelectBlockCode up to kSelectBlockCode + kColumns - 1 are split into hundreds
    // and remainder, e.g. 2003 gives "20.3". Any other code is named alone for index 0, otherwise
    // as "code.index".
    if (code > BlockTableTransfer::kSelectBlockCode - 1 &&
        code < BlockTableTransfer::kSelectBlockCode + BlockCells::kColumns) {
        return QStringLiteral("%1.%2").arg(code / 100).arg(code % 100);
    }
    return index == 0 ? QString::number(code) : QStringLiteral("%1.%2").arg(code).arg(index);
}

} // namespace

int WatchedLink::note(int result, int code, int index) {
    // Only the first failure is kept; a later success does not clear it.
    if (result != 0 && !firstFailure_) {
        firstFailure_ = FailedTransaction{result, ParameterName(code, index)};
    }
    return result;
}

ParameterResult WatchedLink::read(int code, int index, bool quiet) {
    const ParameterResult result = ForwardingDriveLink::read(code, index, quiet);
    note(result.result, code, index);
    return result;
}

int WatchedLink::write(int code, std::int32_t value) {
    return note(ForwardingDriveLink::write(code, value), code, 0);
}

int WatchedLink::writeElement(int code, int index, std::int32_t value) {
    return note(ForwardingDriveLink::writeElement(code, index, value), code, index);
}
