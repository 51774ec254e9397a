// The message tables as the host sees them: every slot is called by its
// index through the raw table, with the calling convention a host compiler
// uses. Nothing of the library is included here; the messages come from the
// factories declared below, and the objects attached to them are the
// reference host's strings, which count what is done to them.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/HostInputStream.h"
#include "host/HostOutputStream.h"
#include "host/HostString.h"

// Repeated by hand instead of coming from a header, so a change to the factories' names or
// parameters has to be made here as well. The objects arrive with count 0.
void* NewComMessage();
void* NewSerializableMessage();
// Blocks the message pool has handed out and not taken back.
std::uint32_t MessagesInPool();

namespace {

// The ids are written out as numbers, so a changed constant in the library fails these tests
// instead of passing along with them.
constexpr std::uint32_t kUnknownId = 1;
constexpr std::uint32_t kMessageId = 0x65297976;
constexpr std::uint32_t kMessageAliasId = 0xA52294B4;
constexpr std::uint32_t kSerializableMessageId = 0x9B522635;
constexpr std::uint32_t kSerializableId = 0xE4FDA3D4;
constexpr std::uint32_t kSerializableMessageClass = 0xFA198BB2;

// Result and the argument types are taken on trust: nothing checks them against the slot. On
// 32-bit x86, thiscall passes the object in a register and the called function removes the other
// arguments from the stack, so a wrong number of arguments would leave the stack out of balance.
template <class Result, class... Args>
Result CallSlot(void* object, int slot, Args... args) {
    using Entry = Result(__attribute__((thiscall)) *)(void*, Args...);
    // The first word of an interface is the address of its table, so the object pointer must be
    // the exact start of that interface.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Entry>(table[slot])(object, args...);
}

// Offsets are in bytes. Those used below, 4 and 8, assume table pointers of 4 bytes.
void* At(void* object, int offset) {
    return static_cast<char*>(object) + offset;
}

// KPMessage by slot index.
struct RawMessage {
    // Borrowed without a reference: copying or dropping this struct leaves the count as it is.
    void* self;

    bool QueryInterface(std::uint32_t id, void** out) { return CallSlot<bool>(self, 0, id, out); }
    std::uint32_t AddRef() { return CallSlot<std::uint32_t>(self, 1); }
    std::uint32_t Release() { return CallSlot<std::uint32_t>(self, 2); }
    bool CreateEmpty(std::uint32_t id, void** out) { return CallSlot<bool>(self, 3, id, out); }
    std::uint32_t GetType() { return CallSlot<std::uint32_t>(self, 4); }
    void SetType(std::uint32_t type) { CallSlot<void>(self, 5, type); }
    bool IsSameType(void* other) { return CallSlot<bool>(self, 6, other); }
    bool IsTypeBefore(void* other) { return CallSlot<bool>(self, 7, other); }
    // Data value index (0 to 3) sits in five slots from 8 + 5 * index:
    // Has, Get, GetAlias, Set, SetAlias.
    bool HasData(int index) { return CallSlot<bool>(self, 8 + 5 * index); }
    // Entry 0 is the plain getter and entry 1 its alias: index 2 through the alias is slot 9 + 10
    // + 1 = 20.
    std::uint32_t GetData(int index, int entry) {
        return CallSlot<std::uint32_t>(self, 9 + 5 * index + entry);
    }
    // Entry works as in GetData. The last slot reached is 11 + 15 + 1 = 27, directly before the
    // text slots.
    void SetData(int index, int entry, std::uint32_t value) {
        CallSlot<void>(self, 11 + 5 * index + entry, value);
    }
    bool HasText() { return CallSlot<bool>(self, 28); }
    bool GetText(std::uint32_t id, void** out) { return CallSlot<bool>(self, 29, id, out); }
    void SetText(void* text) { CallSlot<void>(self, 30, text); }
    bool HasExtra() { return CallSlot<bool>(self, 31); }
    void* GetExtra() { return CallSlot<void*>(self, 32); }
    void SetExtra(void* extra) { CallSlot<void>(self, 33, extra); }
    bool HasAttachment() { return CallSlot<bool>(self, 34); }
    bool GetAttachment(std::uint32_t id, void** out) { return CallSlot<bool>(self, 35, id, out); }
    void SetAttachment(void* attachment) { CallSlot<void>(self, 36, attachment); }
    // Ends the object whatever its count is, so no Release may follow.
    void* Destroy(unsigned flags) { return CallSlot<void*>(self, 37, flags); }
};

// Holds no message of its own. Each test has to end those it makes, or the pool comparison in
// TearDown fails.
class MessageAbiTest : public ::testing::Test {
protected:
    void SetUp() override { poolBefore_ = MessagesInPool(); }
    void TearDown() override { EXPECT_EQ(poolBefore_, MessagesInPool()); }

    std::uint32_t poolBefore_ = 0;
};

TEST_F(MessageAbiTest, UnknownSlotsAnswerTheMessageIdsAndCount) {
    RawMessage message{NewComMessage()};
    // The answer 1 shows that a new message starts with no references.
    EXPECT_EQ(1u, message.AddRef());
    for (std::uint32_t id : {kUnknownId, kMessageId, kMessageAliasId}) {
        void* out = nullptr;
        ASSERT_TRUE(message.QueryInterface(id, &out)) << std::hex << id;
        EXPECT_EQ(message.self, out);
        // Each successful query added a reference; giving it back at once keeps the count at 1 for
        // the next id.
        EXPECT_EQ(1u, message.Release());
    }
    // A plain message has no serializable side, so it must refuse both ids and leave the output
    // null.
    for (std::uint32_t id : {kSerializableId, kSerializableMessageId}) {
        void* out = nullptr;
        EXPECT_FALSE(message.QueryInterface(id, &out)) << std::hex << id;
        EXPECT_EQ(nullptr, out);
    }
    EXPECT_EQ(2u, message.AddRef());
    EXPECT_EQ(1u, message.Release());
    EXPECT_EQ(0u, message.Release());
}

TEST_F(MessageAbiTest, TypeSlots) {
    RawMessage message{NewComMessage()};
    RawMessage other{NewComMessage()};
    message.SetType(0xFFFFFFFFu);
    other.SetType(1);
    EXPECT_EQ(0xFFFFFFFFu, message.GetType());
    EXPECT_TRUE(other.IsTypeBefore(message.self));
    EXPECT_FALSE(message.IsTypeBefore(other.self));
    EXPECT_FALSE(message.IsSameType(other.self));
    other.SetType(0xFFFFFFFFu);
    EXPECT_TRUE(message.IsSameType(other.self));
    // Neither message was given a reference, so one Release is enough to end each.
    message.Release();
    other.Release();
}

TEST_F(MessageAbiTest, EachDataValueHasItsFiveSlots) {
    RawMessage message{NewComMessage()};
    for (int index = 0; index < 4; ++index) {
        EXPECT_FALSE(message.HasData(index)) << index;
        // The first round writes through the plain setter and reads through both getters.
        message.SetData(index, 0, 0x10 + index);
        EXPECT_TRUE(message.HasData(index)) << index;
        EXPECT_EQ(0x10u + index, message.GetData(index, 0)) << index;
        EXPECT_EQ(0x10u + index, message.GetData(index, 1)) << index;
    }
    for (int index = 0; index < 4; ++index) {
        // The second round overwrites through the alias setter while the first round's values are
        // still in place.
        message.SetData(index, 1, 0x20 + index);
        for (int other = 0; other < 4; ++other) {
            // Values up to the current index are already replaced and later ones are not: after
            // index 1 they read 0x20, 0x21, 0x12 and 0x13.
            const std::uint32_t expected = other <= index ? 0x20 + other : 0x10 + other;
            EXPECT_EQ(expected, message.GetData(other, 0)) << index << " " << other;
            EXPECT_EQ(expected, message.GetData(other, 1)) << index << " " << other;
        }
    }
    message.Release();
}

TEST_F(MessageAbiTest, AttachedObjectSlotsHoldOneReferenceEach) {
    RawMessage message{NewComMessage()};
    // The strings live on the stack and start with no references, so a count of 1 after attaching
    // is the message's own.
    refhost::HostString text("text");
    refhost::HostString extra("extra");
    refhost::HostString attachment("attachment");
    // The cast picks the KPString interface before the pointer becomes a void pointer. Afterwards
    // no adjustment is possible, and the message would call through whatever table lies at that
    // address.
    message.SetText(static_cast<refhost::KPString*>(&text));
    message.SetExtra(static_cast<refhost::KPString*>(&extra));
    message.SetAttachment(static_cast<refhost::KPString*>(&attachment));
    EXPECT_TRUE(message.HasText());
    EXPECT_TRUE(message.HasExtra());
    EXPECT_TRUE(message.HasAttachment());
    EXPECT_EQ(1u, text.RefCount());
    EXPECT_EQ(1u, extra.RefCount());
    EXPECT_EQ(1u, attachment.RefCount());

    void* out = nullptr;
    ASSERT_TRUE(message.GetText(refhost::kIdKPString, &out));
    EXPECT_EQ(static_cast<refhost::KPString*>(&text), out);
    // GetText adds a reference that the caller must return, while GetExtra further down leaves the
    // count at 1.
    EXPECT_EQ(2u, text.RefCount());
    text.Release();
    ASSERT_TRUE(message.GetAttachment(kUnknownId, &out));
    EXPECT_EQ(static_cast<refhost::KPString*>(&attachment), out);
    attachment.Release();
    EXPECT_EQ(static_cast<refhost::KPString*>(&extra), message.GetExtra());
    EXPECT_EQ(1u, extra.RefCount());

    message.SetExtra(nullptr);
    EXPECT_FALSE(message.HasExtra());
    EXPECT_EQ(0u, extra.RefCount());

    // The destructor slot with the free flag gives back the references and
    // the memory.
    message.Destroy(1);
    EXPECT_EQ(0u, text.RefCount());
    EXPECT_EQ(0u, attachment.RefCount());
    // A reference given back twice would not show in the counts alone, so the strings' own record
    // of surplus releases is checked too.
    EXPECT_EQ(0u, text.OverReleases() + extra.OverReleases() + attachment.OverReleases());
}

TEST_F(MessageAbiTest, CreateEmptyMakesAMessageOfTheSameType) {
    RawMessage message{NewComMessage()};
    message.SetType(42);
    void* out = nullptr;
    ASSERT_TRUE(message.CreateEmpty(kMessageId, &out));
    RawMessage created{out};
    // The type is carried over, while the data values start out unset.
    EXPECT_EQ(42u, created.GetType());
    EXPECT_FALSE(created.HasData(0));
    EXPECT_EQ(0u, created.Release());
    // The refusal must also end the message made for it, which the pool check in TearDown
    // confirms.
    EXPECT_FALSE(message.CreateEmpty(kSerializableId, &out));
    message.Release();
}

// KPSerializableMessage at the object's start, KPSerializable after it, the
// message's own table after that.
struct RawSerializableMessage {
    // Points at the start of the whole object, where the KPSerializableMessage table is.
    void* self;

    void* SerializableSide() { return At(self, 4); }
    // The result points 8 bytes into the object and adds no reference; releasing through it counts
    // for the whole object.
    RawMessage MessageSide() { return RawMessage{At(self, 8)}; }
    void* GetSerializable() { return CallSlot<void*>(self, 3); }
    std::uint8_t GetFlag() { return CallSlot<std::uint8_t>(self, 4); }
    void SetFlag(std::uint8_t flag) { CallSlot<void>(self, 5, flag); }
    // Slot 3 of the object's first table is GetSerializable, so writing must go through the table
    // at offset 4.
    bool Write(void* stream) { return CallSlot<bool>(SerializableSide(), 3, stream); }
    bool Read(void* stream) { return CallSlot<bool>(SerializableSide(), 4, stream); }
    std::uint32_t GetClassId() { return CallSlot<std::uint32_t>(SerializableSide(), 5); }
};

TEST_F(MessageAbiTest, SerializableTablesSitInObjectOrderAndShareOneCount) {
    RawSerializableMessage message{NewSerializableMessage()};
    struct Answer {
        std::uint32_t id;
        void* expected;
    };
    // Both KPUnknown and KPMessage lead to the message side, and the answers must be the same
    // pointers whichever table is asked.
    const Answer answers[] = {
        {kSerializableMessageId, message.self},
        {kSerializableId, message.SerializableSide()},
        {kMessageId, message.MessageSide().self},
        {kUnknownId, message.MessageSide().self},
    };
    std::uint32_t count = 0;
    for (void* table : {message.self, message.SerializableSide()}) {
        for (const Answer& answer : answers) {
            void* out = nullptr;
            ASSERT_TRUE(CallSlot<bool>(table, 0, answer.id, &out)) << std::hex << answer.id;
            EXPECT_EQ(answer.expected, out) << std::hex << answer.id;
            // These references are kept on purpose. The first table leaves 4 and the second 8, so
            // the AddRef probes return 5 and 9.
            ++count;
        }
        EXPECT_EQ(count + 1, CallSlot<std::uint32_t>(table, 1));
        EXPECT_EQ(count, CallSlot<std::uint32_t>(table, 2));
    }
    // This ninth reference is taken through the message's table and continues the same count. It
    // is kept as well.
    EXPECT_EQ(count + 1, message.MessageSide().AddRef());
    void* out = nullptr;
    // The message's own table answers as a plain message does and does not lead over to the
    // serializable side.
    EXPECT_FALSE(message.MessageSide().QueryInterface(kSerializableId, &out));

    EXPECT_EQ(message.SerializableSide(), message.GetSerializable());
    message.SetFlag(0x5A);
    EXPECT_EQ(0x5Au, message.GetFlag());
    EXPECT_EQ(kSerializableMessageClass, message.GetClassId());

    // Nine references are out. Eight releases through the second table return 8 down to 1, and the
    // last, through the first table, returns 0. The exact sum also shows that GetSerializable
    // added none.
    for (std::uint32_t left = count + 1; left > 1; --left) {
        EXPECT_EQ(left - 1, CallSlot<std::uint32_t>(message.SerializableSide(), 2));
    }
    EXPECT_EQ(0u, CallSlot<std::uint32_t>(message.self, 2));
}

TEST_F(MessageAbiTest, WriteAndReadSlotsUseTheStreamSlots) {
    RawSerializableMessage original{NewSerializableMessage()};
    original.MessageSide().SetType(0x0B627AD2);
    original.MessageSide().SetData(0, 0, 7);
    refhost::HostString text("abc");
    original.MessageSide().SetText(static_cast<refhost::KPString*>(&text));

    refhost::HostOutputStream output;
    EXPECT_TRUE(original.Write(static_cast<refhost::KPOutputStream*>(&output)));
    // A type, one data value and a text give a byte, two 32-bit numbers and a string. The values
    // that were not set write no item.
    EXPECT_EQ((std::vector<refhost::StreamItem>{refhost::StreamItem::kUint8, refhost::StreamItem::kUint32,
                                                refhost::StreamItem::kUint32, refhost::StreamItem::kString}),
              output.Items());

    RawSerializableMessage copy{NewSerializableMessage()};
    refhost::HostInputStream input(output.Bytes());
    EXPECT_TRUE(copy.Read(static_cast<refhost::KPInputStream*>(&input)));
    // Reading must use up exactly what was written; leftover bytes would mean that the two sides
    // disagree on the layout.
    EXPECT_EQ(0u, input.Remaining());
    EXPECT_EQ(0x0B627AD2u, copy.MessageSide().GetType());
    EXPECT_EQ(7u, copy.MessageSide().GetData(0, 0));
    void* found = nullptr;
    ASSERT_TRUE(copy.MessageSide().GetText(refhost::kIdKPString, &found));
    auto* copiedText = static_cast<refhost::KPString*>(found);
    EXPECT_EQ("abc", std::string(copiedText->Data(), copiedText->Length()));
    // Gives back the caller's reference from GetText, leaving the copy as the text's owner.
    copiedText->Release();

    // Slot 37 on the message table ends the whole object.
    copy.MessageSide().Destroy(1);
    // The original has count 0, so this one call through the message side ends the whole object
    // and lets go of the text. It has to come before the string leaves its scope.
    original.MessageSide().Release();
    EXPECT_EQ(0u, text.RefCount());
}

}  // namespace
