#pragma once

#include <cstdint>
#include <vector>

#include "host/Counted.h"

namespace refhost {

class MessageService;

// The framework's phases. The framework starts in kPhaseStarting, where
// plug-ins are connected and started. Each step from phase N to phase N + 1
// (N from 1 to 8) calls PhaseHookN on every registered hooks object, in the
// order they were registered:
//
//   PhaseHook1  kPhaseStarting        -> kPhasePluginsStarted
//   PhaseHook2  kPhasePluginsStarted  -> kPhaseApplicationReady
//   PhaseHook3  kPhaseApplicationReady -> kPhaseRunning
//   PhaseHook4  kPhaseRunning         -> kPhaseStopping
//   PhaseHook5  kPhaseStopping        -> kPhaseApplicationClosed
//   PhaseHook6  kPhaseApplicationClosed -> kPhasePluginsStopping
//   PhaseHook7  kPhasePluginsStopping -> kPhaseServicesStopped
//   PhaseHook8  kPhaseServicesStopped -> kPhaseFinished
//
// So PhaseHook2 announces that the application object exists, and
// CurrentPhase() >= kPhaseApplicationReady means that announcement is past.
// The application object stays reachable in every phase: the reference host
// models when plug-ins are told, not a real shut-down.
enum : std::int32_t {
    kPhaseStarting = 1,
    kPhasePluginsStarted = 2,
    kPhaseApplicationReady = 3,
    kPhaseRunning = 4,
    kPhaseStopping = 5,
    kPhaseApplicationClosed = 6,
    kPhasePluginsStopping = 7,
    kPhaseServicesStopped = 8,
    kPhaseFinished = 9,
};

// A few words naming the phase, or "unknown phase".
const char* PhaseName(std::int32_t phase);

// The host framework. It holds one reference on every registered hooks
// object and drops them all when it reaches kPhaseFinished, so a plug-in must
// still be loaded when the phases run out; the framework's destructor calls
// nothing.
class HostFramework final : public Counted<KPFramework> {
public:
    struct HookCall {
        int hookNumber;  // 1 to 8
        KPFrameworkHooks* hooks;
        bool result;
    };

    struct ServiceRequest {
        std::uint32_t serviceId;
        InterfaceId id;
    };

    // Either may be null: the framework then offers no such object.
    HostFramework(MessageService* messageService, KPUnknown* application);

    bool QueryInterface(InterfaceId id, void** out) override;
    bool LookUpService(std::uint32_t serviceId, InterfaceId id, void** out) override;
    bool RegisterHooks(KPFrameworkHooks* hooks) override;
    std::int32_t CurrentPhase() override;
    KPUnknown* GetApplicationObject() override;

    // Puts the framework in a phase without telling anyone, as if the
    // phases before it had passed with no plug-in listening.
    void SetPhase(std::int32_t phase) { phase_ = phase; }
    // One step forward, with its hook; nothing once kPhaseFinished is reached.
    // From a phase below kPhaseStarting the step goes to kPhaseStarting and
    // calls no hook.
    void AdvancePhase();
    void AdvanceTo(std::int32_t phase);
    void SetApplication(KPUnknown* application) { application_ = application; }

    const std::vector<KPFrameworkHooks*>& RegisteredHooks() const { return registeredHooks_; }
    std::uint32_t Registrations() const { return registrations_; }
    const std::vector<HookCall>& HookCalls() const { return hookCalls_; }
    const std::vector<ServiceRequest>& ServiceRequests() const { return serviceRequests_; }
    std::uint32_t ApplicationRequests() const { return applicationRequests_; }

private:
    void CallHook(int hookNumber);
    void ReleaseRegisteredHooks();

    MessageService* messageService_;
    KPUnknown* application_;
    std::int32_t phase_ = kPhaseStarting;
    std::vector<KPFrameworkHooks*> registeredHooks_;
    std::uint32_t registrations_ = 0;
    std::vector<HookCall> hookCalls_;
    std::vector<ServiceRequest> serviceRequests_;
    std::uint32_t applicationRequests_ = 0;
};

}  // namespace refhost
