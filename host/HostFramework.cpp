/*
 * Steps a phase counter forward and tells registered hooks objects about each step, while logging
 * service requests, registrations and hook results. RegisterHooks adds an object to the list,
 * AdvancePhase moves the counter and calls the matching hook through CallHook, and the step into
 * the last phase gives the held references back. Service lookups are passed to the message
 * service, which adds the reference itself.
 */
#include "host/HostFramework.h"

#include "host/DirectorInterfaces.h"

namespace refhost {

namespace {

using PhaseHook = bool (KPFrameworkHooks::*)();

// Indexed by hook number minus 1, so the order here must follow the phase order.
constexpr PhaseHook kPhaseHooks[] = {
    &KPFrameworkHooks::PhaseHook1, &KPFrameworkHooks::PhaseHook2,
    &KPFrameworkHooks::PhaseHook3, &KPFrameworkHooks::PhaseHook4,
    &KPFrameworkHooks::PhaseHook5, &KPFrameworkHooks::PhaseHook6,
    &KPFrameworkHooks::PhaseHook7, &KPFrameworkHooks::PhaseHook8,
};

constexpr const char* kPhaseNames[] = {
    "starting", "plug-ins started", "application ready", "running", "stopping",
    "application closed", "plug-ins stopping", "services stopped", "finished",
};

}  // namespace

const char* PhaseName(std::int32_t phase) {
    if (phase < kPhaseStarting || phase > kPhaseFinished) {
        return "unknown phase";
    }
    // Phases count from 1 and the table from 0: phase 4 reads index 3, "running".
    return kPhaseNames[phase - kPhaseStarting];
}

HostFramework::HostFramework(MessageService* messageService, KPUnknown* application)
    : messageService_(messageService), application_(application) {}

bool HostFramework::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown) {
        return HandOut(static_cast<KPFramework*>(this), out);
    }
    return false;
}

bool HostFramework::LookUpService(std::uint32_t serviceId, InterfaceId id, void** out) {
    serviceRequests_.push_back(ServiceRequest{serviceId, id});
    if (serviceId != kMessageServiceId || messageService_ == nullptr) {
        return false;
    }
    return messageService_->QueryInterface(id, out);
}

bool HostFramework::RegisterHooks(KPFrameworkHooks* hooks) {
    ++registrations_;
    if (hooks == nullptr) {
        return false;
    }
    // ReleaseRegisteredHooks gives this reference back. An object registered twice holds two
    // references and is called twice per phase.
    hooks->AddRef();
    registeredHooks_.push_back(hooks);
    return true;
}

std::int32_t HostFramework::CurrentPhase() {
    return phase_;
}

KPUnknown* HostFramework::GetApplicationObject() {
    ++applicationRequests_;
    return application_;
}

void HostFramework::AdvancePhase() {
    if (phase_ >= kPhaseFinished) {
        return;
    }
    if (phase_ < kPhaseStarting) {
        phase_ = kPhaseStarting;
        return;
    }
    // The hook takes the number of the phase being left, but phase_ moves first. Leaving phase 2
    // calls PhaseHook2 while CurrentPhase already answers 3.
    const int hookNumber = phase_;
    ++phase_;
    CallHook(hookNumber);
    if (phase_ == kPhaseFinished) {
        ReleaseRegisteredHooks();
    }
}

void HostFramework::AdvanceTo(std::int32_t phase) {
    // The second condition ends the loop for a target above kPhaseFinished, where AdvancePhase no
    // longer changes phase_.
    while (phase_ < phase && phase_ < kPhaseFinished) {
        AdvancePhase();
    }
}

void HostFramework::CallHook(int hookNumber) {
    // A hook may register further hooks; they hear from the next phase on.
    const std::vector<KPFrameworkHooks*> listening = registeredHooks_;
    for (KPFrameworkHooks* hooks : listening) {
        const bool result = (hooks->*kPhaseHooks[hookNumber - 1])();
        hookCalls_.push_back(HookCall{hookNumber, hooks, result});
    }
}

void HostFramework::ReleaseRegisteredHooks() {
    // The member list is emptied before the first Release, so a call back into the framework
    // cannot change the vector being walked.
    const std::vector<KPFrameworkHooks*> registered = std::move(registeredHooks_);
    registeredHooks_.clear();
    for (KPFrameworkHooks* hooks : registered) {
        hooks->Release();
    }
}

}  // namespace refhost
