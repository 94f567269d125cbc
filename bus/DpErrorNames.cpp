#include "DpErrorNames.h"

namespace {

constexpr const char* kInitialNames[] = {
    "DP_NO_ERROR",        "DP_GENERIC_ERROR",    "DP_CALLED_TWICE",      "DP_OPEN_FAILED",
    "DP_FDL_LOAD_FAILED", "DP_NOT_OPEN",         "DP_THREAD_ENABLED",    "DP_NO_THREAD_ENABLED",
    "DP_OUT_OF_MEMORY",   "DP_CONVERTER_FAILED", "DP_ILL_ADDRESS",       "DP_SAP_OPEN_FAILED",
    "DP_SLAVE_OPEN",      "DP_SLAVE_NOT_OPEN",   "DP_SLAVE_NOT_FOUND",   "DP_ILLEGAL_CONFIG",
    "DP_CFG_ERROR",       "DP_PRM_ERROR",        "DP_CFG_AND_PRM_ERROR", "DP_BAD_LENGTH",
    "DP_INCOMPLETE",      "DP_NORESULT",
};

} // namespace

DpErrorNames::DpErrorNames() {
    int code = 0;
    for (const char* name : kInitialNames) {
        setSlot(code++, name);
    }
}

void DpErrorNames::prepareForConnection() {
    setSlot(10, "BUSY_INTERFACE");
    setSlot(99, "INVALID_BAUDRATE");
}

QString DpErrorNames::name(int code) const {
    if (code < 0 || code >= kSlotCount) {
        return QStringLiteral("unknown error code %1").arg(code);
    }
    return names_[static_cast<std::size_t>(code)];
}

void DpErrorNames::setSlot(int code, const char* name) {
    names_[static_cast<std::size_t>(code)] = QString::fromLatin1(name).left(kNameLength);
}
