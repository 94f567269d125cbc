#include "SendFailureRules.h"

namespace {
constexpr int kIfakReadAborts = 3;
}

std::optional<int> FirstSendEnds(InterfaceFamily family, TransactionKind kind, int sendResult) {
    if (kind == TransactionKind::Write) {
        return std::nullopt;
    }
    if (family == InterfaceFamily::Ifak) {
        if (sendResult == kIfakReadAborts) {
            return sendResult;
        }
        return std::nullopt;
    }
    if (sendResult != 0) {
        return sendResult;
    }
    return std::nullopt;
}

std::optional<int> RepeatedSendEnds(InterfaceFamily family, TransactionKind kind, int requestInd,
                                    int sendResult, int receiveResult) {
    if (requestInd != 0 || (family == InterfaceFamily::Softing && kind == TransactionKind::Write)) {
        if (sendResult != 0) {
            return sendResult;
        }
        return std::nullopt;
    }
    if (family == InterfaceFamily::Ifak && kind == TransactionKind::Write &&
        (sendResult != 0 || receiveResult != 0)) {
        return receiveResult + sendResult;
    }
    return std::nullopt;
}
