#include "sync/CriticalSection.h"

#include <cstdlib>

#include "com/DestructorSlot.h"
#include "loader/ModuleEntry.h"
#include "sync/TryEnterLoader.h"

namespace {

using SetSpinCountFunction = DWORD(WINAPI*)(CRITICAL_SECTION*, DWORD);

// SetCriticalSectionSpinCount where the system has it (Windows 95 has not):
// looked up rather than imported, so that the library still loads there.
// Kernel32 is always loaded, and the locks are built before TryEnterLoader.
SetSpinCountFunction FindSetSpinCount() {
    return ModuleEntry<SetSpinCountFunction>(GetModuleHandleA("kernel32.dll"),
                                             "SetCriticalSectionSpinCount");
}

bool HasOtherProcessors() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 1;
}

void Pause(DWORD count) {
    for (DWORD paused = 0; paused < count; ++paused) {
        YieldProcessor();
    }
}

// The first try is the uncontended path. After it, while another processor
// may release the section, the pause between tries starts at one and
// doubles up to its longest, for the budget of pauses in all.
bool EnterWithBackoff(CRITICAL_SECTION* section, bool otherProcessors) {
    const TryEnterFunction tryEnter = TryEnterLoader::Function();
    if (tryEnter == nullptr) {
        return false;
    }
    if (tryEnter(section)) {
        return true;
    }
    if (!otherProcessors) {
        return false;
    }
    DWORD pause = 1;
    for (DWORD spent = 0; spent < CriticalSection::kBackoffBudget; spent += pause) {
        Pause(pause);
        if (tryEnter(section)) {
            return true;
        }
        pause = pause < CriticalSection::kLongestBackoff ? pause * 2 : pause;
    }
    return false;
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
    record_->otherProcessors = HasOtherProcessors();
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
    if (!EnterWithBackoff(&record_->section, record_->otherProcessors)) {
        EnterCriticalSection(&record_->section);
    }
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
