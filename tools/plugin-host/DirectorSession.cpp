/*
 * Plays the host for one plug-in: takes its director object, tests its identity and reference
 * counting, connects and starts it, drives the framework through the remaining phases and prints
 * what the plug-in did. Run fixes the order, and the first step that fails stores its reason and
 * ends the session. The steps share countBefore_, the director's count right after it was first
 * obtained, so each must give back the references it takes. The reporting steps only print; the
 * last check decides whether host objects and director were left balanced.
 */
#include "DirectorSession.h"

#include <cstdio>
#include <vector>

#include "host/KPString.h"

using namespace refhost;

namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    // Needs 11 bytes with the closing zero, so 16 are enough for any 32-bit value.
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

const char* TrueOrFalse(bool value) {
    return value ? "true" : "false";
}

// Callback for ListClasses: context must be the vector that ReportClasses hands over, since the
// cast cannot check it.
void CollectClass(std::uint32_t classId, std::uint32_t, void* context) {
    static_cast<std::vector<std::uint32_t>*>(context)->push_back(classId);
}

// What a notification's target is, in words: a message's type and text, or
// that it is no message.
std::string DescribeTarget(KPUnknown* target) {
    void* found = nullptr;
    // An answer of true with a null pointer is also treated as no message, so the cast below has
    // an object.
    if (target == nullptr || !target->QueryInterface(kIdKPMessage, &found) || found == nullptr) {
        return "a target that is no message";
    }
    auto* message = static_cast<KPMessage*>(found);
    std::string description = "a message of type " + Hex(message->GetType());
    void* text = nullptr;
    if (message->GetText(kIdKPString, &text) && text != nullptr) {
        // The characters are copied into description before the string is released, because they
        // may go away with it.
        description += " with text \"" + std::string(static_cast<KPString*>(text)->CStr()) + "\"";
        static_cast<KPString*>(text)->Release();
    }
    // Gives back the reference that QueryInterface added; without this, describing a target would
    // itself disturb the counts printed later.
    message->Release();
    return description;
}

}  // namespace

DirectorSession::DirectorSession(DirectorExport directorExport, const std::string& libraryPath,
                                 std::int32_t startPhase)
    : directorExport_(directorExport), startPhase_(startPhase), libraryPath_(libraryPath) {}

bool DirectorSession::Run() {
    // A baseline: CheckReferences looks for a change since this point, not for a total of zero.
    reservedSlotCallsBefore_ = ReservedSlotCalls();
    // The order carries the data: the later steps use director_ and hooks_, which the first two
    // set, and || stops at the first false.
    if (!TakeDirector() || !CheckIdentity() || !CheckUnknownInterfaceRefused() || !Connect() ||
        !Start()) {
        return false;
    }
    RunPhases();
    ReportHiddenFunctions();
    ReportClasses();
    ReportNotifications();
    return CheckReferences();
}

bool DirectorSession::Fail(const std::string& why) {
    // Returns false so that a failing step can store its reason and leave in one statement.
    error_ = why;
    return false;
}

bool DirectorSession::TakeDirector() {
    director_ = directorExport_();
    if (director_ == nullptr) {
        return Fail(std::string(kDirectorExportName) + " returned no director");
    }
    countBefore_ = director_->GetRefCount();
    // The export must hand out one shared object and leave its count alone. A call that added a
    // reference would shift every later comparison with countBefore_.
    if (directorExport_() != director_) {
        return Fail(std::string(kDirectorExportName) + " returned another director on its second call");
    }
    if (director_->GetRefCount() != countBefore_) {
        return Fail(std::string(kDirectorExportName) + " changed the reference count on its second call");
    }
    std::printf("director: ID %s, reference count %u\n", Hex(director_->GetDirectorId()).c_str(),
                countBefore_);
    return true;
}

bool DirectorSession::CheckIdentity() {
    void* unknown = nullptr;
    void* primary = nullptr;
    void* hooks = nullptr;
    if (!director_->QueryInterface(kIdKPUnknown, &unknown) ||
        !director_->QueryInterface(kIdKPCOMDirector, &primary)) {
        return Fail("the director does not answer QueryInterface for its own IDs");
    }
    // Both IDs must give the very address the export returned, so pointer comparison is enough to
    // recognise the director.
    if (unknown != director_ || primary != director_) {
        return Fail("QueryInterface for the director's own IDs gave another object");
    }
    if (!director_->QueryInterface(kIdKPFrameworkHooks, &hooks) || hooks == nullptr) {
        return Fail("the director does not answer QueryInterface for its hooks");
    }
    hooks_ = static_cast<KPFrameworkHooks*>(hooks);
    void* throughHooks = nullptr;
    // The hooks are reached through a table of their own, so their address says nothing about
    // their owner. Asking them for the base interface must lead back to the director's address.
    if (!hooks_->QueryInterface(kIdKPUnknown, &throughHooks) || throughHooks != director_) {
        return Fail("the hooks do not lead back to the director");
    }
    const std::uint32_t held = director_->GetRefCount();
    // The four are unknown, primary, hooks and throughHooks, two asked for through each table. A
    // separate count per table would show up here as a smaller number.
    if (held != countBefore_ + 4) {
        return Fail("four references through both tables made the count " + std::to_string(held) +
                    " instead of " + std::to_string(countBefore_ + 4));
    }
    director_->Release();
    director_->Release();
    // hooks_ stays set after this as a pointer without a reference, for the comparison in Start;
    // it relies on the director staying alive.
    hooks_->Release();
    hooks_->Release();
    if (director_->GetRefCount() != countBefore_) {
        return Fail("releasing the four references did not bring the count back to " +
                    std::to_string(countBefore_));
    }
    std::printf("identity: answers 1 and %s with itself and %s with its hooks; "
                "both tables share one reference count\n",
                Hex(kIdKPCOMDirector).c_str(), Hex(kIdKPFrameworkHooks).c_str());
    return true;
}

bool DirectorSession::CheckUnknownInterfaceRefused() {
    // Pointing the variable at itself gives a value no real answer would have, so even a null
    // written by a refused query is noticed.
    void* untouched = &untouched;
    if (director_->QueryInterface(0, &untouched) || untouched != &untouched) {
        return Fail("the director answered QueryInterface for an ID it does not have");
    }
    if (director_->GetRefCount() != countBefore_) {
        return Fail("a refused QueryInterface changed the reference count");
    }
    return true;
}

bool DirectorSession::Connect() {
    // Set before connecting, so the plug-in already finds the chosen phase if it asks during
    // ConnectToHost or Start.
    host_.Framework().SetPhase(startPhase_);
    if (!director_->ConnectToHost(&host_.Com(), &libraryPath_)) {
        return Fail("ConnectToHost refused the host's KPCOM");
    }
    if (director_->GetCom() != &host_.Com() ||
        director_->GetFrameworkPointer() != &host_.Framework()) {
        return Fail("after ConnectToHost the director does not hold the host's KPCOM and framework");
    }
    // The path is read back through a fresh string, which shows that the director kept the text.
    HostString copied;
    director_->CopyLibraryPath(&copied);
    if (copied.Text() != libraryPath_.Text()) {
        return Fail("the director gives back its library path as \"" + copied.Text() + "\"");
    }
    std::printf("connected: framework in phase %d (%s); library path \"%s\" kept\n", startPhase_,
                PhaseName(startPhase_), copied.Text().c_str());
    return true;
}

bool DirectorSession::Start() {
    // Remembered so that a switch made during Start can be told from earlier ones.
    const std::size_t switchesBefore = host_.HiddenFunctions().SwitchValues().size();
    if (!director_->Start(nullptr)) {
        return Fail("Start answered false");
    }
    // A plug-in may register hooks and wait for a later phase, act at once, or do nothing. All
    // three count as success and differ only in the line printed.
    const auto& registered = host_.Framework().RegisteredHooks();
    if (!registered.empty()) {
        // True only for exactly one registration that is the director's own hooks; a second one,
        // even of the same object, is reported as other hooks.
        const bool ownHooks = registered.size() == 1 && registered[0] == hooks_;
        std::printf("start: registered %s with the framework (reference count now %u)\n",
                    ownHooks ? "its hooks" : "hooks other than its own", director_->GetRefCount());
    } else if (host_.HiddenFunctions().SwitchValues().size() > switchesBefore) {
        std::printf("start: registered no hooks and acted at once\n");
    } else {
        std::printf("start: registered no hooks and did nothing\n");
    }
    return true;
}

void DirectorSession::RunPhases() {
    HostFramework& framework = host_.Framework();
    const std::int32_t first = framework.CurrentPhase();
    while (framework.CurrentPhase() < kPhaseFinished) {
        // The call list grows over the whole session, so the old size marks where this phase's
        // calls begin.
        const std::size_t callsBefore = framework.HookCalls().size();
        framework.AdvancePhase();
        const auto& calls = framework.HookCalls();
        for (std::size_t i = callsBefore; i < calls.size(); ++i) {
            std::printf("phase %d (%s): PhaseHook%d answered %s\n", framework.CurrentPhase(),
                        PhaseName(framework.CurrentPhase()), calls[i].hookNumber,
                        TrueOrFalse(calls[i].result));
        }
    }
    // Looks at the whole session, so a single hook call in any phase suppresses the line.
    if (framework.HookCalls().empty()) {
        std::printf("phases %d to %d ran with no hooks to call\n", first, kPhaseFinished);
    }
}

void DirectorSession::ReportHiddenFunctions() {
    const HostHiddenFunctions& hidden = host_.HiddenFunctions();
    const auto& values = hidden.SwitchValues();
    std::printf("hidden functions: %s; asked for %u time(s), switched %u time(s)",
                hidden.Enabled() ? "ON" : "off", host_.Application().HiddenFunctionsRequests(),
                static_cast<unsigned>(values.size()));
    // Used before the first value only, then replaced by a comma: values 1 and 0 print as " with
    // value 1, 0", and no values print nothing.
    const char* separator = " with value ";
    for (std::int32_t value : values) {
        std::printf("%s%d", separator, value);
        separator = ", ";
    }
    std::printf("\n");
}

void DirectorSession::ReportClasses() {
    std::vector<std::uint32_t> classes;
    // The IDs are gathered first, so no object is created while the director is still listing.
    director_->ListClasses(CollectClass, &classes);
    if (classes.empty()) {
        std::printf("classes: none offered\n");
        return;
    }
    std::printf("classes:");
    for (std::uint32_t classId : classes) {
        void* object = nullptr;
        const bool made = director_->CreateClassObject(classId, kIdKPUnknown, &object) && object;
        std::printf(" %s (%s)", Hex(classId).c_str(), made ? "made" : "not made");
        if (made) {
            // Released at once: an object kept here might hold the director's count up and make
            // CheckReferences blame the plug-in.
            static_cast<KPUnknown*>(object)->Release();
        }
    }
    std::printf("\n");
}

void DirectorSession::ReportNotifications() {
    const auto& added = host_.Messages().Added();
    if (added.empty()) {
        std::printf("message service: no notifications asked for\n");
    }
    for (const HostMessageService::Notification& notification : added) {
        std::printf("message service: notification of type %s asked for %s\n",
                    Hex(notification.messageType).c_str(),
                    DescribeTarget(notification.target).c_str());
    }
}

bool DirectorSession::CheckReferences() {
    const HostHiddenFunctions& hidden = host_.HiddenFunctions();
    const std::uint32_t countAfter = director_->GetRefCount();
    // Printed before the checks, so the numbers are there to explain a failure.
    std::printf("references: director %u before, %u after; hidden-functions interface %u held "
                "(%u taken, %u released); application %u, framework %u, KPCOM %u, "
                "message service %u\n",
                countBefore_, countAfter, hidden.RefCount(), hidden.AddRefCalls(),
                hidden.ReleaseCalls(), host_.Application().RefCount(),
                host_.Framework().RefCount(), host_.Com().RefCount(),
                host_.Messages().RefCount());
    // The checks run from calls outside the agreed tables to plain leftovers, and only the first
    // that fails is reported.
    if (ReservedSlotCalls() != reservedSlotCallsBefore_) {
        return Fail("the plug-in called reserved slot " + std::to_string(LastReservedSlot()) +
                    " of a host table");
    }
    // Tested before the remaining counts, because a surplus release could hide a reference that
    // was kept.
    if (host_.OverReleases() != 0) {
        return Fail("the plug-in released host objects more often than it held them");
    }
    if (hidden.RefCount() != 0) {
        return Fail("the plug-in kept references on the hidden-functions interface");
    }
    // Last, since it covers the whole session: what start, the phases, class creation and the
    // reports took from the director must have been given back.
    if (countAfter != countBefore_) {
        return Fail("the director's reference count did not return to " +
                    std::to_string(countBefore_));
    }
    return true;
}
