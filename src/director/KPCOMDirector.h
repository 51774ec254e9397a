#pragma once

#include <cstdint>

#include "com/KPUnknown.h"

class KPCOM;
class KPFramework;
class KPString;

enum : InterfaceId {
    kIdKPCOMDirector = 0xA21EE941,
    kIdKPFrameworkHooks = 0x03FA40BF,
};

// Called once for every class a director offers; the second argument is
// always 0 and the result is ignored.
using ClassListCallback = void (*)(std::uint32_t classId, std::uint32_t reserved, void* context);

// The director's primary interface, the one the host receives from the
// export. Slot order is a contract with the host.
class KPCOMDirector : public KPUnknown {
public:
    virtual bool ConnectToHost(KPCOM* com, KPString* libraryPath) = 0;                     // 3
    virtual bool Start(void* unused) = 0;                                                 // 4
    virtual void ListClasses(ClassListCallback callback, void* context) = 0;              // 5
    virtual bool CreateClassObject(std::uint32_t classId, InterfaceId id, void** out) = 0; // 6
    virtual bool ReadyCheck() = 0;                                                        // 7
    virtual bool Poll() = 0;                                                              // 8
    virtual std::uint32_t GetRefCount() = 0;                                              // 9
    virtual std::uint32_t DropReference() = 0;                                            // 10
    virtual KPFramework* GetFrameworkPointer() = 0;                                       // 11
    virtual KPCOM* GetCom() = 0;                                                          // 12
    virtual std::uint32_t GetDirectorId() = 0;                                            // 13
    virtual bool CopyLibraryPath(KPString* path) = 0;                                     // 14
    virtual std::uint32_t ReservedQuery() = 0;                                            // 15
    // Slot 16: the destructor; frees the object when bit 0 of flags is set.
    virtual void* DestructorSlot(unsigned flags) = 0;

protected:
    ~KPCOMDirector() = default;
};

// Phase notifications the framework sends to a registered director.
class KPFrameworkHooks : public KPUnknown {
public:
    virtual bool PhaseHook1() = 0;  // 3
    virtual bool PhaseHook2() = 0;  // 4
    virtual bool PhaseHook3() = 0;  // 5
    virtual bool PhaseHook4() = 0;  // 6
    virtual bool PhaseHook5() = 0;  // 7
    virtual bool PhaseHook6() = 0;  // 8
    virtual bool PhaseHook7() = 0;  // 9
    virtual bool PhaseHook8() = 0;  // 10

protected:
    ~KPFrameworkHooks() = default;
};
