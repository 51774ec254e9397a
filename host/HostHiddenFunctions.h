#pragma once

#include <cstdint>
#include <vector>

#include "host/Counted.h"

namespace refhost {

// The application's switch for its hidden cheat and debug functions. It
// records every value it was given.
class HostHiddenFunctions final : public Counted<HiddenFunctionsControl> {
public:
    bool QueryInterface(InterfaceId id, void** out) override;
    void SetHiddenFunctionsEnabled(std::int32_t enabled) override;

    bool Enabled() const { return enabled_; }
    const std::vector<std::int32_t>& SwitchValues() const { return switchValues_; }

private:
    bool enabled_ = false;
    std::vector<std::int32_t> switchValues_;
};

}  // namespace refhost
