/*
 * Serves instance requests by running the factory registered for a class ID, and hands out the
 * framework pointer without adding a reference.
 */
#include "host/HostCom.h"

#include <utility>

namespace refhost {

HostCom::HostCom(KPFramework* framework) : framework_(framework) {}

bool HostCom::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown) {
        return HandOut(static_cast<KPCOM*>(this), out);
    }
    return false;
}

bool HostCom::CreateInstance(std::uint32_t classId, InterfaceId id, void** out) {
    // Logged before the lookup, so a request for an unregistered class is recorded too.
    createRequests_.push_back(CreateRequest{classId, id});
    const auto found = classes_.find(classId);
    if (found == classes_.end()) {
        return false;
    }
    return found->second(id, out);
}

KPFramework* HostCom::GetFramework() {
    return framework_;
}

void HostCom::AddClass(std::uint32_t classId, ClassFactory factory) {
    classes_[classId] = std::move(factory);
}

}  // namespace refhost
