#include "sync/CriticalSection.h"

#include <cstdlib>

#include "director/DestructorSlot.h"
#include "sync/TryEnterLoader.h"

namespace {

using SetSpinCountFunction = DWORD(WINAPI*)(CRITICAL_SECTION*, DWORD);

// SetCriticalSectionSpinCount where the system has it (Windows 95 has not):
// looked up rather than imported, so that the library still loads there.
// Kernel32 is always loaded, and the locks are built before TryEnterLoader.
SetSpinCountFunction FindSetSpinCount() {
    return reinterpret_cast<SetSpinCountFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetCriticalSectionSpinCount")));
}

}  // namespace

CriticalSection::CriticalSection()
    : record_(static_cast<Record*>(std::calloc(1, sizeof(Record)))) {
    if (record_ == nullptr) {
        // The same answer the system gives when it cannot build a section.
        RaiseException(STATUS_NO_MEMORY, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    InitializeCriticalSection(&record_->section);
    if (const SetSpinCountFunction setSpinCount = FindSetSpinCount()) {
        setSpinCount(&record_->section, kSpinCount);
    }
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
