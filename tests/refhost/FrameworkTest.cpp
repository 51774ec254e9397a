/*
 * Drives the reference host's framework, application object and class creation directly, then
 * reads back what they recorded: calls, requests and reference counts. Each test builds its own
 * host or framework, so no record carries over from one test to the next. Hook tests register
 * objects that keep their own list, which is compared with the framework's log. The counts matter
 * because the plug-in tests judge the library by the over-releases these objects note.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/Counted.h"
#include "host/DirectorInterfaces.h"
#include "host/HostString.h"
#include "host/ReferenceHost.h"

using namespace refhost;

namespace {

// Hooks that note which hook ran; hook 2 answers false so that the recorded
// result is seen to come from the hook.
class RecordingHooks final : public Counted<KPFrameworkHooks> {
public:
    // No test here queries the hooks, because the framework is given their pointer directly.
    bool QueryInterface(InterfaceId, void**) override { return false; }
    bool PhaseHook1() override { return Record(1); }
    bool PhaseHook2() override {
        Record(2);
        return false;
    }
    bool PhaseHook3() override { return Record(3); }
    bool PhaseHook4() override { return Record(4); }
    bool PhaseHook5() override { return Record(5); }
    bool PhaseHook6() override { return Record(6); }
    bool PhaseHook7() override { return Record(7); }
    bool PhaseHook8() override { return Record(8); }

    const std::vector<int>& Heard() const { return heard_; }

private:
    // Keeps the order of the calls, and returns true so that a hook can record and answer in one
    // expression.
    bool Record(int hook) {
        heard_.push_back(hook);
        return true;
    }

    std::vector<int> heard_;
};

// Takes the numbers in log order. The log has one entry per hooks object called, so with two
// objects registered each number appears twice.
std::vector<int> HookNumbers(const HostFramework& framework) {
    std::vector<int> numbers;
    for (const HostFramework::HookCall& call : framework.HookCalls()) {
        numbers.push_back(call.hookNumber);
    }
    return numbers;
}

}  // namespace

TEST(HostFramework, EachStepCallsItsHookAndTheLastStepDropsTheHooks) {
    ReferenceHost host;
    RecordingHooks first;
    RecordingHooks second;
    HostFramework& framework = host.Framework();
    EXPECT_EQ(framework.CurrentPhase(), kPhaseStarting);
    EXPECT_TRUE(framework.RegisterHooks(&first));
    EXPECT_TRUE(framework.RegisterHooks(&second));
    // Registration takes one reference, from 0 to 1, which the last step must give back.
    EXPECT_EQ(first.RefCount(), 1u);

    framework.AdvancePhase();
    EXPECT_EQ(framework.CurrentPhase(), kPhasePluginsStarted);
    EXPECT_EQ(first.Heard(), std::vector<int>({1}));
    EXPECT_EQ(second.Heard(), std::vector<int>({1}));

    framework.AdvanceTo(kPhaseFinished);
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(first.Heard(), all);
    EXPECT_EQ(second.Heard(), all);
    // Both objects hear hook 1 before either hears hook 2, so entries 0 and 1 are hook 1 and entry
    // 2 is hook 2 on the first object, the one that answers false.
    EXPECT_EQ(framework.HookCalls()[2].hooks, &first);
    EXPECT_FALSE(framework.HookCalls()[2].result);
    EXPECT_TRUE(framework.RegisteredHooks().empty());
    EXPECT_EQ(first.RefCount(), 0u);
    EXPECT_EQ(second.OverReleases(), 0u);

    // A step from the finished phase changes nothing and calls no hook, so the count of heard
    // hooks stays at 8.
    framework.AdvancePhase();
    EXPECT_EQ(framework.CurrentPhase(), kPhaseFinished);
    EXPECT_EQ(first.Heard().size(), 8u);
}

TEST(HostFramework, ALateStartHearsOnlyTheRemainingHooks) {
    ReferenceHost host;
    RecordingHooks hooks;
    // The phase is set before the hooks register. From kPhaseRunning five steps remain, which call
    // hooks 4 to 8; hooks 1 to 3 are not made up for.
    host.Framework().SetPhase(kPhaseRunning);
    host.Framework().RegisterHooks(&hooks);
    host.Framework().AdvanceTo(kPhaseFinished);
    EXPECT_EQ(hooks.Heard(), std::vector<int>({4, 5, 6, 7, 8}));
}

TEST(HostFramework, APhaseBelowStartingStepsToStartingWithoutAHook) {
    ReferenceHost host;
    RecordingHooks hooks;
    host.Framework().SetPhase(-1);
    // With hooks registered, an empty log shows that the step called none, not that there were
    // none to call.
    host.Framework().RegisterHooks(&hooks);
    host.Framework().AdvancePhase();
    EXPECT_EQ(host.Framework().CurrentPhase(), kPhaseStarting);
    EXPECT_TRUE(HookNumbers(host.Framework()).empty());
}

TEST(HostFramework, RegisteringNullIsRefusedAndCounted) {
    ReferenceHost host;
    EXPECT_FALSE(host.Framework().RegisterHooks(nullptr));
    // The counter counts attempts, so the refused one is included.
    EXPECT_EQ(host.Framework().Registrations(), 1u);
    EXPECT_TRUE(host.Framework().RegisteredHooks().empty());
}

TEST(HostFramework, LooksUpOnlyTheMessageService) {
    ReferenceHost host;
    void* service = nullptr;
    EXPECT_TRUE(host.Framework().LookUpService(kMessageServiceId, kIdMessageService, &service));
    // The out pointer is untyped, so it is compared with the address of the interface the caller
    // would cast it to.
    EXPECT_EQ(service, static_cast<MessageService*>(&host.Messages()));
    // A successful look-up takes a reference for the caller.
    EXPECT_EQ(host.Messages().RefCount(), 1u);

    void* other = nullptr;
    // Each refused call changes just one of the two ids, so both must match. Refused requests are
    // logged too, which makes three with the first.
    EXPECT_FALSE(host.Framework().LookUpService(kMessageServiceId + 1, kIdMessageService, &other));
    EXPECT_FALSE(host.Framework().LookUpService(kMessageServiceId, kIdMessageService + 1, &other));
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(host.Framework().ServiceRequests().size(), 3u);
}

TEST(HostFramework, WithoutAServiceTheLookUpFails) {
    // A framework built without its objects must answer with false and null.
    HostFramework framework(nullptr, nullptr);
    void* service = nullptr;
    EXPECT_FALSE(framework.LookUpService(kMessageServiceId, kIdMessageService, &service));
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(framework.GetApplicationObject(), nullptr);
}

TEST(HostApplication, HandsOutTheSwitchUnlessItRefuses) {
    ReferenceHost host;
    void* control = nullptr;
    EXPECT_TRUE(host.Application().QueryInterface(kIdHiddenFunctionsControl, &control));
    EXPECT_EQ(control, static_cast<HiddenFunctionsControl*>(&host.HiddenFunctions()));
    // The reference is taken on the object handed out, not on the application that was asked.
    EXPECT_EQ(host.HiddenFunctions().RefCount(), 1u);
    EXPECT_EQ(host.Application().RefCount(), 0u);

    // Refusal affects later queries only: the reference from the first query stays, the second
    // adds none, but both are counted as requests.
    host.Application().SetRefusesHiddenFunctions(true);
    void* refused = nullptr;
    EXPECT_FALSE(host.Application().QueryInterface(kIdHiddenFunctionsControl, &refused));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(host.Application().HiddenFunctionsRequests(), 2u);
    EXPECT_EQ(host.HiddenFunctions().RefCount(), 1u);
}

TEST(HostCom, CreatesRegisteredClassesOnly) {
    ReferenceHost host;
    HostString made;
    InterfaceId asked = 0;
    // The factory notes the id it was asked for, then answers through the string's own
    // QueryInterface, which accounts for the count of 1 below.
    host.Com().AddClass(0xFA198BB2, [&](InterfaceId id, void** out) {
        asked = id;
        return made.QueryInterface(kIdKPUnknown, out);
    });
    void* object = nullptr;
    EXPECT_TRUE(host.Com().CreateInstance(0xFA198BB2, 0xE4FDA3D4, &object));
    EXPECT_EQ(asked, 0xE4FDA3D4u);
    EXPECT_EQ(object, static_cast<KPString*>(&made));
    EXPECT_EQ(made.RefCount(), 1u);

    // Starting from a non-null pointer shows that a refused creation leaves the out value alone.
    // The refusal is still logged, as entry 1.
    void* unknown = &made;
    EXPECT_FALSE(host.Com().CreateInstance(0x1234, 0xE4FDA3D4, &unknown));
    EXPECT_EQ(unknown, &made);
    ASSERT_EQ(host.Com().CreateRequests().size(), 2u);
    EXPECT_EQ(host.Com().CreateRequests()[1].classId, 0x1234u);
    EXPECT_EQ(host.Com().GetFramework(), static_cast<KPFramework*>(&host.Framework()));
}

TEST(Counted, AReleaseAtZeroStaysAtZeroAndIsNoted) {
    ReferenceHost host;
    EXPECT_EQ(host.HiddenFunctions().AddRef(), 1u);
    EXPECT_EQ(host.HiddenFunctions().Release(), 0u);
    // The count cannot go below 0. The extra release is noted on the object and in the host's
    // total, and it still counts as a release call.
    EXPECT_EQ(host.HiddenFunctions().Release(), 0u);
    EXPECT_EQ(host.HiddenFunctions().OverReleases(), 1u);
    EXPECT_EQ(host.OverReleases(), 1u);
    EXPECT_EQ(host.HiddenFunctions().ReleaseCalls(), 2u);
}
