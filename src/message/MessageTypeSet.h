#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "com/KPUnknown.h"
#include "memory/PooledAllocator.h"

class MessageService;

// A set of message types, walked in ascending order, that registers a
// message target for all of them with the host's message service, or
// removes it again.
class MessageTypeSet {
public:
    // True when the type was not in the set yet.
    bool Add(std::uint32_t type);
    // Adds every type; true only when each of them was new.
    bool AddMany(const std::uint32_t* types, std::uint32_t count);

    // With a null service the framework's message service is looked up and
    // held for the call. False, and nothing registered or removed, when
    // there is no service to reach.
    bool RegisterTarget(KPUnknown* target, MessageService* service) const;
    bool UnregisterTarget(KPUnknown* target, MessageService* service) const;

    bool Contains(std::uint32_t type) const { return types_.count(type) != 0; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(types_.size()); }

private:
    using Notification = bool (MessageService::*)(KPUnknown* target, std::uint32_t type);

    bool NotifyForEachType(KPUnknown* target, MessageService* service,
                           Notification notification) const;

    std::set<std::uint32_t, std::less<std::uint32_t>, PooledAllocator<std::uint32_t>> types_;
};
