/*
 * Exports one static director that hands itself out for kIdKPUnknown alone and answers its other
 * calls with fixed values or its own count. The export gives the object's address without counting
 * a reference, so the count moves when a query succeeds or a caller uses the counting methods.
 */
#include "host/DirectorInterfaces.h"

// A plug-in whose director refuses QueryInterface for its own director ID,
// for checking that plughost notices a broken protocol.

namespace {

using refhost::ClassListCallback;
using refhost::InterfaceId;
using refhost::KPCOM;
using refhost::KPFramework;
using refhost::KPString;

class BrokenDirector final : public refhost::KPCOMDirector {
public:
    bool QueryInterface(InterfaceId id, void** out) override {
        // A refused ID leaves both *out and the count as they were, so callers must check the
        // result before using the pointer.
        if (id != refhost::kIdKPUnknown) {
            return false;
        }
        *out = this;
        AddRef();
        return true;
    }
    std::uint32_t AddRef() override { return ++count_; }
    std::uint32_t Release() override { return DropReference(); }
    bool ConnectToHost(KPCOM*, KPString*) override { return true; }
    bool Start(void*) override { return true; }
    void ListClasses(ClassListCallback, void*) override {}
    bool CreateClassObject(std::uint32_t, InterfaceId, void**) override { return false; }
    bool ReadyCheck() override { return true; }
    bool Poll() override { return true; }
    std::uint32_t GetRefCount() override { return count_; }
    // Stops at zero, where an unsigned decrement would wrap to 0xFFFFFFFF. Reaching zero destroys
    // nothing, because the object is static.
    std::uint32_t DropReference() override { return count_ == 0 ? 0 : --count_; }
    KPFramework* GetFrameworkPointer() override { return nullptr; }
    KPCOM* GetCom() override { return nullptr; }
    std::uint32_t GetDirectorId() override { return 0xBAD; }
    bool CopyLibraryPath(KPString*) override { return true; }
    std::uint32_t ReservedQuery() override { return 0; }
    void* DestroyDirector(unsigned) override { return this; }

private:
    std::uint32_t count_ = 0;
};

BrokenDirector g_director;

}  // namespace

extern "C" __declspec(dllexport) refhost::KPCOMDirector* KPDllGetKPCOMDirector() {
    return &g_director;
}
