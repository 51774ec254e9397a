#pragma once

#include <cstdint>
#include <vector>

#include "host/Counted.h"

namespace refhost {

// The message service. It keeps every notification request in the order it
// came, registrations and removals apart, and answers true to each.
class HostMessageService final : public Counted<MessageService> {
public:
    struct Notification {
        KPUnknown* target;
        std::uint32_t messageType;
    };

    bool QueryInterface(InterfaceId id, void** out) override;
    bool AddNotification(KPUnknown* target, std::uint32_t messageType) override;
    bool RemoveNotification(KPUnknown* target, std::uint32_t messageType) override;

    const std::vector<Notification>& Added() const { return added_; }
    const std::vector<Notification>& Removed() const { return removed_; }

private:
    std::vector<Notification> added_;
    std::vector<Notification> removed_;
};

}  // namespace refhost
