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

// Where another processor may release the section, tries again, the pause
// between tries starting at one and doubling up to its longest, for the
// budget of pauses in all.
bool RetryWithBackoff(CRITICAL_SECTION* section, TryEnterFunction tryEnter) {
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

// The first try found the section taken, or the system cannot try: out of
// line, so that the uncontended Lock stays a few instructions.
__attribute__((noinline)) void EnterContended(CRITICAL_SECTION* section, TryEnterFunction tryEnter,
                                              bool otherProcessors) {
    if (tryEnter != nullptr && otherProcessors && RetryWithBackoff(section, tryEnter)) {
        return;
    }
    EnterCriticalSection(section);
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
    const TryEnterFunction tryEnter = TryEnterLoader::Function();
    if (tryEnter == nullptr || !tryEnter(&record_->section)) {
        EnterContended(&record_->section, tryEnter, record_->otherProcessors);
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
