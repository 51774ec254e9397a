/*
 * Follows the plug-in from Start to its single effect, a switch request with the value 1. Start
 * reads the framework's phase and either registers the hooks, so that the effect waits for
 * PhaseHook2, or produces it at once. The reference host logs requests, switches and reference
 * counts, and the tests read those logs to see that what was handed out is given back. The host
 * has to be set up before Start or a hook is called.
 */
#include <climits>
#include <vector>

#include "PluginTest.h"

// The hooks table, Start in every kind of framework phase, and PhaseHook2's
// one action on the host application.

using refhost::HostFramework;

namespace {

class EachPhaseHook : public PluginTest, public ::testing::WithParamInterface<int> {};

// A phase set before Start and which of its two paths must follow.
struct StartCase {
    std::int32_t phase;
    bool registers;  // otherwise it acts at once
};

class StartInPhase : public PluginTest, public ::testing::WithParamInterface<StartCase> {};

enum class Application { kAccepts, kRefuses, kAbsent };

// switchRequests counts how often the application is asked for its hidden functions; switches
// lists the values then passed to them.
struct HookCase {
    Application application;
    std::uint32_t switchRequests;
    std::vector<std::int32_t> switches;
};

class PhaseHook2With : public PluginTest, public ::testing::WithParamInterface<HookCase> {};

}  // namespace

TEST_P(EachPhaseHook, AnswersTrueAndOnlyTheSecondActs) {
    const int number = GetParam();
    EXPECT_TRUE(Hooks().PhaseHook(number));
    // Hook 2 must act even though nothing was registered here, so its effect depends on the call
    // and not on an earlier Start.
    if (number == 2) {
        EXPECT_EQ(Switches(), std::vector<std::int32_t>({1}));
    } else {
        EXPECT_TRUE(Switches().empty());
        EXPECT_EQ(host_.Framework().ApplicationRequests(), 0u);
    }
    EXPECT_EQ(director_.GetRefCount(), 0u);
}

// Range leaves out its upper end, so this runs hooks 1 to 8.
INSTANTIATE_TEST_SUITE_P(Hooks, EachPhaseHook, ::testing::Range(1, 9));

TEST_P(StartInPhase, RegistersEarlyAndActsLate) {
    const StartCase& c = GetParam();
    host_.Framework().SetPhase(c.phase);
    // Fetching the hooks pointer leaves the count at zero; otherwise the counts expected below
    // would be one too high.
    void* hooks = director_.Hooks();
    EXPECT_TRUE(director_.Start(nullptr));
    if (c.registers) {
        ASSERT_EQ(host_.Framework().RegisteredHooks().size(), 1u);
        EXPECT_EQ(static_cast<void*>(host_.Framework().RegisteredHooks()[0]), hooks);
        EXPECT_TRUE(Switches().empty());
        // The framework holds the one reference it took on registration.
        EXPECT_EQ(director_.GetRefCount(), 1u);
    } else {
        EXPECT_EQ(host_.Framework().Registrations(), 0u);
        EXPECT_EQ(Switches(), std::vector<std::int32_t>({1}));
        EXPECT_EQ(director_.GetRefCount(), 0u);
    }
}

// The choice flips between kPhasePluginsStarted and kPhaseApplicationReady. INT_MIN must still
// register, which requires a signed comparison: read as unsigned it would be 0x80000000, later
// than the named phases, and Start would act at once.
INSTANTIATE_TEST_SUITE_P(Phases, StartInPhase, ::testing::Values(
    StartCase{INT_MIN, true},
    StartCase{-1, true},
    StartCase{0, true},
    StartCase{refhost::kPhaseStarting, true},
    StartCase{refhost::kPhasePluginsStarted, true},
    StartCase{refhost::kPhaseApplicationReady, false},
    StartCase{refhost::kPhaseRunning, false},
    StartCase{refhost::kPhaseFinished, false},
    StartCase{INT_MAX, false}));

TEST_F(PluginTest, RegisteredHooksSwitchOnceWhenTheApplicationIsReady) {
    director_.Start(nullptr);
    HostFramework& framework = host_.Framework();
    framework.AdvanceTo(refhost::kPhasePluginsStarted);
    EXPECT_TRUE(Switches().empty());
    framework.AdvanceTo(refhost::kPhaseApplicationReady);
    EXPECT_EQ(Switches(), std::vector<std::int32_t>({1}));

    // Running on to the end brings the hook calls to eight but adds no second switch. By then the
    // framework has also dropped its reference, so the director's count is back at zero.
    framework.AdvanceTo(refhost::kPhaseFinished);
    EXPECT_EQ(Switches().size(), 1u);
    ASSERT_EQ(framework.HookCalls().size(), 8u);
    for (const HostFramework::HookCall& call : framework.HookCalls()) {
        EXPECT_TRUE(call.result) << "PhaseHook" << call.hookNumber;
    }
    EXPECT_EQ(host_.HiddenFunctions().ReleaseCalls(), 1u);
    EXPECT_EQ(host_.HiddenFunctions().RefCount(), 0u);
    EXPECT_EQ(director_.GetRefCount(), 0u);
}

TEST_F(FreshPluginTest, StartBeforeConnectingDoesNothing) {
    // Start reports success even with no host, so its result does not tell whether anything was
    // done.
    EXPECT_TRUE(director_.Start(nullptr));
    EXPECT_EQ(host_.Framework().Registrations(), 0u);
    EXPECT_EQ(host_.Framework().ApplicationRequests(), 0u);
    EXPECT_TRUE(Switches().empty());
    EXPECT_EQ(director_.GetRefCount(), 0u);
}

TEST_F(PluginTest, StartWithoutAFrameworkDoesNothing) {
    host_.Com().SetFramework(nullptr);
    // The director takes its framework while connecting, so it must connect again to pick up the
    // null one.
    Connect();
    EXPECT_TRUE(director_.Start(nullptr));
    EXPECT_TRUE(Hooks().PhaseHook(2));
    EXPECT_EQ(host_.Framework().Registrations(), 0u);
    EXPECT_EQ(host_.Framework().ApplicationRequests(), 0u);
    EXPECT_TRUE(Switches().empty());
}

TEST_P(PhaseHook2With, AsksOnceAndReleasesWhatItGot) {
    const HookCase& c = GetParam();
    // For kAbsent this setting has no effect, since the application is never reached.
    host_.Application().SetRefusesHiddenFunctions(c.application == Application::kRefuses);
    if (c.application == Application::kAbsent) {
        host_.Framework().SetApplication(nullptr);
    }
    EXPECT_TRUE(Hooks().PhaseHook(2));
    // The framework is asked once in all three cases; a null answer ends the hook there, with zero
    // requests to the application.
    EXPECT_EQ(host_.Framework().ApplicationRequests(), 1u);
    EXPECT_EQ(host_.Application().HiddenFunctionsRequests(), c.switchRequests);
    EXPECT_EQ(Switches(), c.switches);
    // A switch implies that the hidden functions were handed out once, so one AddRef must be
    // matched by one Release. A refusal hands out nothing, and a Release then would be one too
    // many.
    const std::uint32_t handedOut = c.switches.empty() ? 0u : 1u;
    EXPECT_EQ(host_.HiddenFunctions().AddRefCalls(), handedOut);
    EXPECT_EQ(host_.HiddenFunctions().ReleaseCalls(), handedOut);
    EXPECT_EQ(host_.HiddenFunctions().RefCount(), 0u);
    EXPECT_EQ(host_.Application().RefCount(), 0u);
    // The application pointer is borrowed: the hook must not release it.
    EXPECT_EQ(host_.Application().ReleaseCalls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Applications, PhaseHook2With, ::testing::Values(
    HookCase{Application::kAccepts, 1, {1}},
    HookCase{Application::kRefuses, 1, {}},
    HookCase{Application::kAbsent, 0, {}}));

// The hook remembers nothing between runs: the second asks, switches and releases again, giving
// {1, 1} and two releases.
TEST_F(PluginTest, PhaseHook2RepeatsItsCallsWhenRunAgain) {
    Hooks().PhaseHook(2);
    Hooks().PhaseHook(2);
    EXPECT_EQ(Switches(), std::vector<std::int32_t>({1, 1}));
    EXPECT_EQ(host_.HiddenFunctions().ReleaseCalls(), 2u);
    EXPECT_EQ(host_.HiddenFunctions().RefCount(), 0u);
}
