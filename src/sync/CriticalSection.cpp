#include "sync/CriticalSection.h"

#include <cstdlib>

#include "com/DestructorSlot.h"
#include "sync/TryEnterLoader.h"

CriticalSection::CriticalSection()
    : record_(static_cast<Record*>(std::calloc(1, sizeof(Record)))) {
    if (record_ == nullptr) {
        // The same answer the system gives when it cannot build a section.
        RaiseException(STATUS_NO_MEMORY, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    InitializeCriticalSection(&record_->section);
}

CriticalSection::~CriticalSection() {
    DeleteCriticalSection(&record_->section);
    std::free(record_);
}

int CriticalSection::Destroy() {
    DestructorSlot(kDestructorFreesMemory);
    return 0;
}

int CriticalSection::Lock() {
    EnterCriticalSection(&record_->section);
    return Entered();
}

int CriticalSection::Unlock() {
    const int count = --record_->lockCount;
    LeaveCriticalSection(&record_->section);
    return count;
}

int CriticalSection::TryLock() {
    const TryEnterFunction tryEnter = TryEnterLoader::Function();
    if (tryEnter == nullptr) {
        return Lock();
    }
    if (!tryEnter(&record_->section)) {
        return 0;
    }
    return Entered();
}

bool CriticalSection::IsValid() {
    return true;
}

int CriticalSection::GetLockCount() {
    return record_->lockCount;
}

void* CriticalSection::DestructorSlot(unsigned flags) {
    return RunDestructorSlot(this, flags);
}

bool CriticalSection::GetNativeHandle(CRITICAL_SECTION** handle) {
    *handle = &record_->section;
    return true;
}

// Called with the section held: the count is only ever changed by its holder.
int CriticalSection::Entered() {
    return ++record_->lockCount;
}
