/*
 * Reaches the director and its hooks through CallSlot, with a fixed slot index and a hand-written
 * signature for each call. The compiler cannot check either against the real table, so an index,
 * its argument types and its return type must be changed together. Hooks() leads from the primary
 * pointer to the pointer that RawHooks is built on.
 */
#include "RawDirector.h"

#include "RawSlot.h"

using refhost::ClassListCallback;
using refhost::KPCOM;
using refhost::KPString;

bool RawDirector::QueryInterface(std::uint32_t id, void** out) {
    return CallSlot<bool, std::uint32_t, void**>(primary_, 0, id, out);
}

std::uint32_t RawDirector::AddRef() {
    return CallSlot<std::uint32_t>(primary_, 1);
}

std::uint32_t RawDirector::Release() {
    return CallSlot<std::uint32_t>(primary_, 2);
}

bool RawDirector::ConnectToHost(KPCOM* com, KPString* path) {
    return CallSlot<bool, KPCOM*, KPString*>(primary_, 3, com, path);
}

bool RawDirector::Start(void* unused) {
    return CallSlot<bool, void*>(primary_, 4, unused);
}

void RawDirector::ListClasses(ClassListCallback callback, void* context) {
    CallSlot<void, ClassListCallback, void*>(primary_, 5, callback, context);
}

bool RawDirector::CreateClassObject(std::uint32_t classId, std::uint32_t id, void** out) {
    return CallSlot<bool, std::uint32_t, std::uint32_t, void**>(primary_, 6, classId, id, out);
}

bool RawDirector::ReadyCheck() {
    return CallSlot<bool>(primary_, 7);
}

bool RawDirector::Poll() {
    return CallSlot<bool>(primary_, 8);
}

std::uint32_t RawDirector::GetRefCount() {
    return CallSlot<std::uint32_t>(primary_, 9);
}

std::uint32_t RawDirector::DropReference() {
    return CallSlot<std::uint32_t>(primary_, 10);
}

void* RawDirector::GetFrameworkPointer() {
    return CallSlot<void*>(primary_, 11);
}

void* RawDirector::GetCom() {
    return CallSlot<void*>(primary_, 12);
}

std::uint32_t RawDirector::GetDirectorId() {
    return CallSlot<std::uint32_t>(primary_, 13);
}

bool RawDirector::CopyLibraryPath(KPString* path) {
    return CallSlot<bool, KPString*>(primary_, 14, path);
}

std::uint32_t RawDirector::ReservedQuery() {
    return CallSlot<std::uint32_t>(primary_, 15);
}

// QueryInterface takes a reference on success, and Release on the primary pointer gives it back,
// so the caller gets a borrowed pointer and must not release it. A refused query took nothing, so
// Release is skipped.
void* RawDirector::Hooks() {
    void* hooks = nullptr;
    if (QueryInterface(refhost::kIdKPFrameworkHooks, &hooks)) {
        Release();
    }
    return hooks;
}

bool RawHooks::QueryInterface(std::uint32_t id, void** out) {
    return CallSlot<bool, std::uint32_t, void**>(hooks_, 0, id, out);
}

std::uint32_t RawHooks::AddRef() {
    return CallSlot<std::uint32_t>(hooks_, 1);
}

std::uint32_t RawHooks::Release() {
    return CallSlot<std::uint32_t>(hooks_, 2);
}

// Slots 0 to 2 are the counting entries, so hook 1 is slot 3 and hook 8 is slot 10, the last of
// the 11. The number is not checked: 0 would call Release.
bool RawHooks::PhaseHook(int number) {
    return CallSlot<bool>(hooks_, 2 + number);
}
