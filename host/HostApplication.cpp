/*
 * Answers interface queries for the application object and passes requests for the
 * hidden-functions switch on to the separate object that implements it.
 */
#include "host/HostApplication.h"

#include "host/HostHiddenFunctions.h"

namespace refhost {

HostApplication::HostApplication(HostHiddenFunctions& hiddenFunctions)
    : hiddenFunctions_(hiddenFunctions) {}

bool HostApplication::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown) {
        return HandOut(static_cast<KPUnknown*>(this), out);
    }
    if (id != kIdHiddenFunctionsControl) {
        return false;
    }
    ++hiddenFunctionsRequests_;
    if (refusesHiddenFunctions_) {
        return false;
    }
    // The reference is added to the switch's count, not to this object's.
    return hiddenFunctions_.QueryInterface(id, out);
}

}  // namespace refhost
