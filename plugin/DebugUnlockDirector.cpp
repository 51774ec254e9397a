/*
 * Switches the host's hidden functions on as soon as the application object can be asked. Start
 * registers the hooks, or runs PhaseHook2 itself when the framework has already reached phase 3.
 * PhaseHook2 does the work, and a missing framework, application or interface leaves the functions
 * as they were while the answer stays true.
 */
#include "DebugUnlockDirector.h"

#include "director/HostInterfaces.h"
#include "director/LibraryDirector.h"

bool DebugUnlockDirector::Start(void*) {
    KPFramework* framework = GetFrameworkPointer();
    if (framework == nullptr) {
        return true;
    }
    if (framework->CurrentPhase() >= kApplicationPhase) {
        Hooks()->PhaseHook2();
    } else {
        framework->RegisterHooks(Hooks());
    }
    return true;
}

std::uint32_t DebugUnlockDirector::GetDirectorId() {
    return kDirectorId;
}

bool DebugUnlockDirector::PhaseHook2() {
    KPFramework* framework = GetFrameworkPointer();
    if (framework == nullptr) {
        return true;
    }
    KPUnknown* application = framework->GetApplicationObject();
    if (application == nullptr) {
        return true;
    }
    void* found = nullptr;
    if (application->QueryInterface(kIdHiddenFunctionsControl, &found)) {
        static_cast<HiddenFunctionsControl*>(found)->SetHiddenFunctionsEnabled(1);
    }
    // QueryInterface added one reference for this caller, given back once the switch is set.
    if (found != nullptr) {
        static_cast<HiddenFunctionsControl*>(found)->Release();
    }
    return true;
}

DllDirector& TheLibraryDirector() {
    // Built after the library's globals, so destroyed before them.
    static DebugUnlockDirector director;
    return director;
}
