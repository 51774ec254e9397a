/*
 * Logs registrations and removals without delivering messages or matching a removal to its
 * registration.
 */
#include "host/HostMessageService.h"

namespace refhost {

bool HostMessageService::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown || id == kIdMessageService) {
        return HandOut(static_cast<MessageService*>(this), out);
    }
    return false;
}

bool HostMessageService::AddNotification(KPUnknown* target, std::uint32_t messageType) {
    // Only the pointer is stored, with no AddRef, so an entry does not keep its target alive.
    added_.push_back(Notification{target, messageType});
    return true;
}

bool HostMessageService::RemoveNotification(KPUnknown* target, std::uint32_t messageType) {
    removed_.push_back(Notification{target, messageType});
    return true;
}

}  // namespace refhost
