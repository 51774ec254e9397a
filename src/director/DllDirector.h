#pragma once

#include <cstdint>

#include "director/KPCOMDirector.h"
#include "memory/PooledAllocator.h"

// The generic director of a plug-in library: it keeps the host's KPCOM and
// framework, the library's path, its child directors and its class
// factories. A concrete library derives from it and supplies the director ID.
//
// Both interfaces share one reference count. The host's AddRef and Release
// only move the count: a director never deletes itself. The destructor slot
// runs the most-derived destructor, members of a derived director included.
class DllDirector : public KPCOMDirector, public KPFrameworkHooks {
public:
    // Returns a new object whose reference count is 0.
    using ObjectFactory = KPUnknown* (*)();
    using InterfaceFactory = bool (*)(InterfaceId id, void** out);

    DllDirector();

    DllDirector(const DllDirector&) = delete;
    DllDirector& operator=(const DllDirector&) = delete;

    // KPUnknown, shared by both tables.
    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // KPCOMDirector
    // False without a KPCOM; a null path string connects with an empty path.
    bool ConnectToHost(KPCOM* com, KPString* libraryPath) override;
    bool Start(void* unused) override;
    void ListClasses(ClassListCallback callback, void* context) override;
    bool CreateClassObject(std::uint32_t classId, InterfaceId id, void** out) override;
    bool ReadyCheck() override;
    bool Poll() override;
    std::uint32_t GetRefCount() override;
    std::uint32_t DropReference() override;
    KPFramework* GetFrameworkPointer() override;
    KPCOM* GetCom() override;
    std::uint32_t GetDirectorId() override = 0;
    // False for a null string.
    bool CopyLibraryPath(KPString* path) override;
    std::uint32_t ReservedQuery() override;
    void* DestructorSlot(unsigned flags) override;
    // After slot 16, so that its two entries stand behind the host's slots:
    // the destructor slot reaches a derived director's destructor through it.
    virtual ~DllDirector();

    // KPFrameworkHooks
    bool PhaseHook1() override;
    bool PhaseHook2() override;
    bool PhaseHook3() override;
    bool PhaseHook4() override;
    bool PhaseHook5() override;
    bool PhaseHook6() override;
    bool PhaseHook7() override;
    bool PhaseHook8() override;

    // Adopts child, and before it every director child had adopted, so that
    // all descendants become direct children. Each is connected with this
    // director's KPCOM and path, which a child refuses while this director
    // is unconnected; a later ConnectToHost connects them. No reference is
    // taken on the children.
    void AddChildDirector(DllDirector* child);

    // The first registration of a class ID stays; later ones are dropped.
    void AddObjectFactory(std::uint32_t classId, ObjectFactory factory);
    void AddInterfaceFactory(std::uint32_t classId, InterfaceFactory factory);

protected:
    KPFrameworkHooks* Hooks() { return this; }

private:
    enum class FactoryKind : std::uint32_t { kObject = 1, kInterface = 2 };

    // One of the two factories is set, as the kind says.
    struct ClassRecord {
        FactoryKind kind;
        ObjectFactory objectFactory;
        InterfaceFactory interfaceFactory;
    };

    // The bodies of ConnectToHost and CreateClassObject, which run them as
    // host slots.
    bool Connect(KPCOM* com, KPString* libraryPath);
    bool CreateFromTables(std::uint32_t classId, InterfaceId id, void** out);
    void AddClassRecord(std::uint32_t classId, const ClassRecord& record);
    static bool CreateFromRecord(const ClassRecord& record, InterfaceId id, void** out);

    static constexpr std::size_t kInitialClassRoom = 100;

    std::uint32_t refCount_ = 0;
    PooledString libraryPath_;
    KPCOM* com_ = nullptr;
    KPFramework* framework_ = nullptr;
    PooledVector<DllDirector*> children_;
    PooledUnorderedMap<std::uint32_t, ClassRecord> classes_;
};
