/*
 * Keeps message types in an ordered set and passes each of them, with a target, to a message
 * service. Registering and removing share one loop and differ only in the service method handed to
 * it.
 */
#include "message/MessageTypeSet.h"

#include "director/HostInterfaces.h"
#include "director/LibraryDirector.h"

namespace {

// The framework's message service with one reference for the caller, or
// null when there is no framework or it offers no such service.
MessageService* LookUpMessageService() {
    KPFramework* framework = TheLibraryFramework();
    if (framework == nullptr) {
        return nullptr;
    }
    void* found = nullptr;
    // The answer is not tested: found stays null unless the lookup fills it in.
    framework->LookUpService(kMessageServiceId, kIdMessageServiceInterface, &found);
    return static_cast<MessageService*>(found);
}

}  // namespace

bool MessageTypeSet::Add(std::uint32_t type) {
    return types_.insert(type).second;
}

bool MessageTypeSet::AddMany(const std::uint32_t* types, std::uint32_t count) {
    bool allNew = true;
    for (std::uint32_t index = 0; index < count; ++index) {
        // Add stands before the && so that a duplicate does not stop later insertions: 5, 5, 7
        // stores 5 and 7 and answers false.
        allNew = Add(types[index]) && allNew;
    }
    return allNew;
}

bool MessageTypeSet::RegisterTarget(KPUnknown* target, MessageService* service) const {
    return NotifyForEachType(target, service, &MessageService::AddNotification);
}

bool MessageTypeSet::UnregisterTarget(KPUnknown* target, MessageService* service) const {
    return NotifyForEachType(target, service, &MessageService::RemoveNotification);
}

bool MessageTypeSet::NotifyForEachType(KPUnknown* target, MessageService* service,
                                       Notification notification) const {
    // Non-null only for a service looked up here, whose reference must be released below; a
    // service passed in remains the caller's.
    MessageService* lookedUp = service == nullptr ? LookUpMessageService() : nullptr;
    MessageService* used = service == nullptr ? lookedUp : service;
    if (used == nullptr) {
        return false;
    }
    for (std::uint32_t type : types_) {
        (used->*notification)(target, type);
    }
    if (lookedUp != nullptr) {
        lookedUp->Release();
    }
    // True means a service was reached; its answers for single types are not collected.
    return true;
}
