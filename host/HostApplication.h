#pragma once

#include <cstdint>

#include "host/Counted.h"

namespace refhost {

class HostHiddenFunctions;

// The host application object. It answers kIdHiddenFunctionsControl with its
// hidden-functions switch unless it was told to refuse.
class HostApplication final : public Counted<KPUnknown> {
public:
    explicit HostApplication(HostHiddenFunctions& hiddenFunctions);

    bool QueryInterface(InterfaceId id, void** out) override;

    void SetRefusesHiddenFunctions(bool refuses) { refusesHiddenFunctions_ = refuses; }
    // How often the switch was asked for, refused or not.
    std::uint32_t HiddenFunctionsRequests() const { return hiddenFunctionsRequests_; }

private:
    HostHiddenFunctions& hiddenFunctions_;
    bool refusesHiddenFunctions_ = false;
    std::uint32_t hiddenFunctionsRequests_ = 0;
};

}  // namespace refhost
