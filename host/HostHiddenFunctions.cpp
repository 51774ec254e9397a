/*
 * Keeps the hidden functions' on/off state beside a log of the raw values passed in.
 */
#include "host/HostHiddenFunctions.h"

namespace refhost {

bool HostHiddenFunctions::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown || id == kIdHiddenFunctionsControl) {
        return HandOut(static_cast<HiddenFunctionsControl*>(this), out);
    }
    return false;
}

void HostHiddenFunctions::SetHiddenFunctionsEnabled(std::int32_t enabled) {
    switchValues_.push_back(enabled);
    // Negative values count as on too.
    enabled_ = enabled != 0;
}

}  // namespace refhost
