#pragma once

#include <cstdint>

#include "host/DirectorInterfaces.h"
#include "host/KPString.h"

// The director's two tables called by slot index. The slot numbers in
// RawDirector.cpp are this test's own statement of the layout a host relies
// on; nothing here is shared with the library.

class RawDirector {
public:
    explicit RawDirector(void* primary = nullptr) : primary_(primary) {}

    void* Pointer() const { return primary_; }

    bool QueryInterface(std::uint32_t id, void** out);
    std::uint32_t AddRef();
    std::uint32_t Release();
    bool ConnectToHost(refhost::KPCOM* com, refhost::KPString* path);
    bool Start(void* unused);
    void ListClasses(refhost::ClassListCallback callback, void* context);
    bool CreateClassObject(std::uint32_t classId, std::uint32_t id, void** out);
    bool ReadyCheck();
    bool Poll();
    std::uint32_t GetRefCount();
    std::uint32_t DropReference();
    void* GetFrameworkPointer();
    void* GetCom();
    std::uint32_t GetDirectorId();
    bool CopyLibraryPath(refhost::KPString* path);
    std::uint32_t ReservedQuery();

    // The hooks sub-object, obtained by QueryInterface and released again,
    // so the count is as before.
    void* Hooks();

    static constexpr int kSlotCount = 17;  // slot 16 is the destructor

private:
    void* primary_;
};

class RawHooks {
public:
    explicit RawHooks(void* hooks) : hooks_(hooks) {}

    bool QueryInterface(std::uint32_t id, void** out);
    std::uint32_t AddRef();
    std::uint32_t Release();
    // number 1 to 8
    bool PhaseHook(int number);

    static constexpr int kSlotCount = 11;

private:
    void* hooks_;
};
