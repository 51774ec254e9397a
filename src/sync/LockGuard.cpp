/*
 * Holds the section from construction to destruction through its virtual Lock and Unlock.
 */
#include "sync/LockGuard.h"

#include "sync/CriticalSection.h"

LockGuard::LockGuard(CriticalSection* section) : section_(section) {
    section_->Lock();
}

LockGuard::~LockGuard() {
    section_->Unlock();
}
