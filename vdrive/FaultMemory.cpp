#include "FaultMemory.h"

namespace vdrive {

bool fault::isFaultCode(std::uint16_t code) {
    return code != 0 && (code & (code - 1)) == 0 && code <= StoreChecksum;
}

bool FaultMemory::raise(std::uint16_t code) {
    if ((m_active & code) != 0) {
        return false;
    }
    m_active |= code;
    m_history.push_back(code);
    while (m_history.size() > m_capacity) {
        m_history.pop_front();
    }
    return true;
}

bool FaultMemory::acknowledge(const std::function<bool(std::uint16_t)>& causePersists) {
    for (std::uint16_t code = 1; code != 0 && code <= fault::StoreChecksum; code <<= 1) {
        if ((m_active & code) != 0 && !causePersists(code)) {
            m_active &= static_cast<std::uint16_t>(~code);
        }
    }
    return m_active == 0;
}

void FaultMemory::reset() {
    m_active = 0;
    m_history.clear();
}

std::uint16_t FaultMemory::entry(std::uint16_t index) const {
    return index >= 1 && index <= m_history.size() ? m_history[index - 1] : 0;
}

} // namespace vdrive
