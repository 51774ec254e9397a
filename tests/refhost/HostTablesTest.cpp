/*
 * Makes calls through raw slot indices and checks their effect through the objects' named C++
 * methods, so an entry at the wrong position shows up as a wrong value or a missing record.
 * Pointers returned by one raw call are used for the next, as the framework pointer is. The
 * fixture also compares the reserved-slot counter before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "RawSlot.h"
#include "host/HostInputStream.h"
#include "host/HostOutputStream.h"
#include "host/HostString.h"
#include "host/ReferenceHost.h"

// The host tables called by slot index, as a plug-in calls them: each named
// operation must sit at its fixed position, and the placeholders between
// them must not be reached.

using namespace refhost;

namespace {

// The reserved-slot counter is shared by the whole process, so each test compares it with the
// value at its own start instead of 0.
class HostTables : public ::testing::Test {
protected:
    void SetUp() override { reservedBefore_ = ReservedSlotCalls(); }
    void TearDown() override { EXPECT_EQ(ReservedSlotCalls(), reservedBefore_); }

    ReferenceHost host_;

private:
    std::uint32_t reservedBefore_ = 0;
};

}  // namespace

TEST_F(HostTables, ComAndFrameworkSlots) {
    // Converting to the interface pointer first matters: the slot index counts from the table of
    // that interface, and CallSlot does no conversion of its own.
    KPCOM* com = &host_.Com();
    void* framework = CallSlot<KPFramework*>(com, 4);
    EXPECT_EQ(framework, static_cast<KPFramework*>(&host_.Framework()));

    void* service = nullptr;
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_TRUE((CallSlot<bool, std::uint32_t, std::uint32_t, void**>(
        framework, 5, kMessageServiceId, kIdMessageService, &service)));
    EXPECT_EQ(service, static_cast<MessageService*>(&host_.Messages()));

    host_.Framework().SetPhase(kPhaseRunning);
    EXPECT_EQ(CallSlot<std::int32_t>(framework, 24), kPhaseRunning);
    EXPECT_EQ(CallSlot<void*>(framework, 37), static_cast<KPUnknown*>(&host_.Application()));
    // AddRef answering 1 shows that neither fetching the framework nor looking up a service had
    // taken a reference on it. Release then restores 0.
    EXPECT_EQ(CallSlot<std::uint32_t>(framework, 1), 1u);
    EXPECT_EQ(CallSlot<std::uint32_t>(framework, 2), 0u);

    // Class 7 was never added, so creation fails, but the request is still recorded.
    bool created = CallSlot<bool, std::uint32_t, std::uint32_t, void**>(com, 3, 7u, 1u, &service);
    EXPECT_FALSE(created);
    EXPECT_EQ(host_.Com().CreateRequests().size(), 1u);
}

TEST_F(HostTables, HiddenFunctionsAndMessageServiceSlots) {
    void* control = nullptr;
    // A fatal check, because the next call goes through the pointer obtained here.
    ASSERT_TRUE((CallSlot<bool, std::uint32_t, void**>(
        static_cast<KPUnknown*>(&host_.Application()), 0, kIdHiddenFunctionsControl, &control)));
    CallSlot<void, std::int32_t>(control, 22, 1);
    EXPECT_EQ(host_.HiddenFunctions().SwitchValues(), std::vector<std::int32_t>({1}));
    EXPECT_TRUE(host_.HiddenFunctions().Enabled());

    void* service = static_cast<MessageService*>(&host_.Messages());
    KPUnknown* target = &host_.Application();
    // Different message types for slots 5 and 6 make a swap of the two visible. The removal
    // succeeds and is recorded although 0x22 was never added.
    EXPECT_TRUE((CallSlot<bool, KPUnknown*, std::uint32_t>(service, 5, target, 0x11u)));
    EXPECT_TRUE((CallSlot<bool, KPUnknown*, std::uint32_t>(service, 6, target, 0x22u)));
    ASSERT_EQ(host_.Messages().Added().size(), 1u);
    EXPECT_EQ(host_.Messages().Added()[0].target, target);
    EXPECT_EQ(host_.Messages().Added()[0].messageType, 0x11u);
    ASSERT_EQ(host_.Messages().Removed().size(), 1u);
    EXPECT_EQ(host_.Messages().Removed()[0].messageType, 0x22u);
}

TEST_F(HostTables, StreamSlots) {
    HostOutputStream output;
    HostString text("hi");
    void* out = static_cast<KPOutputStream*>(&output);
    // Both streams use the same indices: 5 for a byte, 9 for a 32-bit value and 15 for a string.
    // The bytes carry no type marks, so the reads below must follow the order of the writes.
    CallSlot<bool, std::uint8_t>(out, 5, 0xAB);
    CallSlot<bool, std::uint32_t>(out, 9, 0x01020304u);
    CallSlot<bool, KPString*>(out, 15, &text);

    HostInputStream input(output.Bytes());
    void* in = static_cast<KPInputStream*>(&input);
    std::uint8_t byte = 0;
    std::uint32_t word = 0;
    HostString read;
    EXPECT_TRUE((CallSlot<bool, std::uint8_t*>(in, 5, &byte)));
    EXPECT_TRUE((CallSlot<bool, std::uint32_t*>(in, 9, &word)));
    EXPECT_TRUE((CallSlot<bool, KPString*>(in, 15, &read)));
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(word, 0x01020304u);
    EXPECT_EQ(read.Text(), "hi");
}

TEST_F(HostTables, StringSlots) {
    HostString text;
    void* string = static_cast<KPString*>(&text);
    CallSlot<void, const char*, std::uint32_t>(string, 3, "abcb", 4u);
    EXPECT_EQ(CallSlot<std::uint32_t>(string, 7), 4u);
    EXPECT_EQ(std::string(CallSlot<const char*>(string, 6)), "abcb");
    // Searching "abcb" for "b" from position 2 passes over the one at 1 and finds 3.
    EXPECT_EQ((CallSlot<std::uint32_t, const char*, std::uint32_t, bool>(string, 24, "b", 2u, true)), 3u);
    EXPECT_EQ((CallSlot<void*, std::uint32_t, std::uint32_t>(string, 22, 0u, 1u)), string);
    // On 32-bit Windows a variadic member function takes its object pointer on the stack, while an
    // ordinary one takes it in a register, so this slot needs a caller of its own.
    EXPECT_EQ(CallVariadicSlot<void*>(string, 27, "%s-%d", "x", 42), string);
    EXPECT_EQ(text.Text(), "x-42");
}

// This test stands outside the fixture because it calls a reserved slot on purpose, which the
// fixture's TearDown would report as a failure.
TEST(ReservedSlot, AWrongEntryIsCounted) {
    ReferenceHost host;
    const std::uint32_t before = ReservedSlotCalls();
    CallSlot<void>(static_cast<KPFramework*>(&host.Framework()), 6);
    EXPECT_EQ(ReservedSlotCalls(), before + 1);
    EXPECT_EQ(LastReservedSlot(), 6);
}
