#include "CriticalSection.h"

void CriticalSection::acquire() {
    mutex_.lock();
}

void CriticalSection::release() {
    mutex_.unlock();
}

bool CriticalSection::tryAcquire() {
    return mutex_.try_lock();
}

CriticalSectionLock::CriticalSectionLock(CriticalSection& section) : section_(&section) {
    section_->acquire();
}

CriticalSectionLock::CriticalSectionLock(CriticalSection* section) : section_(section) {
    if (section_) {
        section_->acquire();
    }
}

CriticalSectionLock::~CriticalSectionLock() {
    if (section_) {
        section_->release();
    }
}
