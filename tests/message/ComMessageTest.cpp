/*
 * Tests messages through their C++ interface: presence bits, reference counts, attached objects,
 * creation of an empty message of the same type, and delivery to listeners. The fixture gives each
 * test one message with a single reference and compares the pool and the TrackedObject records at
 * the end, so a leaked message or an unbalanced reference fails even where the test body does not
 * look for it. Create hands out a count of zero, so a lone Release ends a message that nobody has
 * added a reference to.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "MessageTestSupport.h"
#include "message/ComMessage.h"
#include "message/MessageDelivery.h"

namespace {

// A new message holding one reference for the test, released at the end.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The records are shared by all tracked objects, so they are cleared before the test makes
        // its own.
        TrackedObject::ResetRecords();
        // Read before Create, so that TearDown expects the pool without the fixture's message.
        poolBefore_ = MessagesInPool();
        message_ = ComMessage::Create();
        ASSERT_NE(nullptr, message_);
        message_->AddRef();
    }

    void TearDown() override {
        // A test that ends the message itself sets the pointer to null. The check also covers a
        // SetUp that stopped at its assertion.
        if (message_ != nullptr) {
            EXPECT_EQ(0u, message_->Release());
        }
        EXPECT_EQ(poolBefore_, MessagesInPool());
        EXPECT_EQ(0, TrackedObject::Alive());
        EXPECT_EQ(0, TrackedObject::OverReleases());
    }

    std::uint32_t poolBefore_ = 0;
    ComMessage* message_ = nullptr;
};

TEST_F(MessageTest, StartsEmpty) {
    EXPECT_EQ(0u, message_->PresenceBits());
    EXPECT_EQ(0u, message_->GetType());
    // The four values are joined by OR, so the result is zero only if every one of them is.
    EXPECT_EQ(0u, message_->GetData1() | message_->GetData2() | message_->GetData3() |
                      message_->GetData4());
    void* out = nullptr;
    EXPECT_FALSE(message_->GetText(kIdKPUnknown, &out));
    EXPECT_FALSE(message_->GetAttachment(kIdKPUnknown, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(nullptr, message_->GetExtra());
}

struct SetterCase {
    const char* name;
    std::function<void(KPMessage&)> set;
    // This is the complete expected presence byte, so a setter that raises a second bit fails as
    // well.
    std::uint8_t bits;
};

// A data bit records that a value was set, not that it is nonzero. The type differs: setting it to
// 0 leaves its bit clear.
TEST_F(MessageTest, SettersRaiseTheirPresenceBitAlsoForZero) {
    const SetterCase cases[] = {
        {"SetType 9", [](KPMessage& m) { m.SetType(9); }, ComMessage::kTypeBit},
        {"SetType 0", [](KPMessage& m) { m.SetType(0); }, 0},
        {"SetData1 0", [](KPMessage& m) { m.SetData1(0); }, ComMessage::kData1Bit},
        {"SetData1Alias 0", [](KPMessage& m) { m.SetData1Alias(0); }, ComMessage::kData1Bit},
        {"SetData2 0", [](KPMessage& m) { m.SetData2(0); }, ComMessage::kData2Bit},
        {"SetData2Alias 0", [](KPMessage& m) { m.SetData2Alias(0); }, ComMessage::kData2Bit},
        {"SetData3 0", [](KPMessage& m) { m.SetData3(0); }, ComMessage::kData3Bit},
        {"SetData3Alias 0", [](KPMessage& m) { m.SetData3Alias(0); }, ComMessage::kData3Bit},
        {"SetData4 0", [](KPMessage& m) { m.SetData4(0); }, ComMessage::kData4Bit},
        {"SetData4Alias 0", [](KPMessage& m) { m.SetData4Alias(0); }, ComMessage::kData4Bit},
    };
    for (const SetterCase& setter : cases) {
        // Each case gets a new message, since bits from earlier setters would otherwise add up. It
        // holds no reference, so the single Release ends it.
        ComMessage* message = ComMessage::Create();
        setter.set(*message);
        EXPECT_EQ(setter.bits, message->PresenceBits()) << setter.name;
        message->Release();
    }
}

TEST_F(MessageTest, TypeZeroClearsTheTypeBitAgain) {
    message_->SetType(0x1234);
    message_->SetType(0);
    EXPECT_EQ(0u, message_->PresenceBits());
    EXPECT_EQ(0u, message_->GetType());
}

// One row reaches a data value through pointers to members of the interface, which lets the same
// loop run over all four values.
struct DataSlots {
    bool (KPMessage::*has)();
    std::uint32_t (KPMessage::*get)();
    std::uint32_t (KPMessage::*getAlias)();
    void (KPMessage::*set)(std::uint32_t);
    void (KPMessage::*setAlias)(std::uint32_t);
};

// Each value has its own field: setting one through either entry shows in
// both of its getters and in no other value.
TEST_F(MessageTest, EachDataValueKeepsItsOwnFieldThroughBothEntries) {
    const DataSlots slots[] = {
        {&KPMessage::HasData1, &KPMessage::GetData1, &KPMessage::GetData1Alias,
         &KPMessage::SetData1, &KPMessage::SetData1Alias},
        {&KPMessage::HasData2, &KPMessage::GetData2, &KPMessage::GetData2Alias,
         &KPMessage::SetData2, &KPMessage::SetData2Alias},
        {&KPMessage::HasData3, &KPMessage::GetData3, &KPMessage::GetData3Alias,
         &KPMessage::SetData3, &KPMessage::SetData3Alias},
        {&KPMessage::HasData4, &KPMessage::GetData4, &KPMessage::GetData4Alias,
         &KPMessage::SetData4, &KPMessage::SetData4Alias},
    };
    KPMessage& message = *message_;
    for (std::uint32_t index = 0; index < 4; ++index) {
        // Indices 1 and 3 are written through the alias and 0 and 2 directly, giving the values
        // 0x100 to 0x103.
        const bool viaAlias = index % 2 == 1;
        (message.*(viaAlias ? slots[index].setAlias : slots[index].set))(0x100 + index);
    }
    // Reading starts after the last write, so two values sharing a field would show the later
    // number in both.
    for (std::uint32_t index = 0; index < 4; ++index) {
        EXPECT_TRUE((message.*slots[index].has)()) << index;
        EXPECT_EQ(0x100 + index, (message.*slots[index].get)()) << index;
        EXPECT_EQ(0x100 + index, (message.*slots[index].getAlias)()) << index;
    }
    // 0x1E is binary 11110: the four data bits together, with no bit for a type or an attached
    // object.
    EXPECT_EQ(0x1E, message_->PresenceBits());
}

// Compared as signed numbers, 0xFFFFFFFF would be -1 and come before 1. A null argument answers
// false to both questions.
TEST_F(MessageTest, TypesCompareUnsigned) {
    ComMessage* other = ComMessage::Create();
    other->AddRef();
    message_->SetType(0xFFFFFFFFu);
    other->SetType(1);
    EXPECT_FALSE(message_->IsTypeBefore(other));
    EXPECT_TRUE(other->IsTypeBefore(message_));
    EXPECT_FALSE(message_->IsSameType(other));
    other->SetType(0xFFFFFFFFu);
    EXPECT_TRUE(message_->IsSameType(other));
    EXPECT_FALSE(message_->IsTypeBefore(other));
    EXPECT_FALSE(message_->IsSameType(nullptr));
    EXPECT_FALSE(message_->IsTypeBefore(nullptr));
    other->Release();
}

TEST_F(MessageTest, AnswersOnlyTheMessageInterfaces) {
    for (InterfaceId id : {InterfaceId{kIdKPUnknown}, InterfaceId{kIdKPMessage},
                           InterfaceId{kIdKPMessageAlias}}) {
        void* out = nullptr;
        ASSERT_TRUE(message_->QueryInterface(id, &out)) << std::hex << id;
        EXPECT_EQ(static_cast<KPMessage*>(message_), out);
        // A successful query adds a reference for the caller; giving it back must return the count
        // to the fixture's one.
        EXPECT_EQ(1u, message_->Release());
    }
    for (InterfaceId id : {InterfaceId{kIdKPSerializable}, InterfaceId{kIdKPSerializableMessage},
                           InterfaceId{0x089B7DC8}}) {
        void* out = nullptr;
        EXPECT_FALSE(message_->QueryInterface(id, &out)) << std::hex << id;
        // A refused id leaves the output null and must add no reference, or the final Release in
        // TearDown would not reach 0.
        EXPECT_EQ(nullptr, out);
    }
}

TEST_F(MessageTest, ReleaseAboveOneOnlyCounts) {
    EXPECT_EQ(2u, message_->AddRef());
    EXPECT_EQ(3u, message_->AddRef());
    EXPECT_EQ(2u, message_->Release());
    EXPECT_EQ(1u, message_->Release());
    EXPECT_EQ(poolBefore_ + 1, MessagesInPool());
}

TEST_F(MessageTest, FirstReleaseOfAFreshMessageEndsIt) {
    ComMessage* fresh = ComMessage::Create();
    EXPECT_EQ(poolBefore_ + 2, MessagesInPool());
    // The count is already zero here, so Release has to end the message rather than wrap below
    // zero.
    EXPECT_EQ(0u, fresh->Release());
    EXPECT_EQ(poolBefore_ + 1, MessagesInPool());
}

// The three attached objects, each with its setter, presence test and bit.
struct AttachedSlot {
    const char* name;
    std::function<void(ComMessage&, TrackedObject*)> set;
    std::function<bool(ComMessage&)> has;
    std::uint8_t bit;
};

const AttachedSlot kAttachedSlots[] = {
    {"text", [](ComMessage& m, TrackedObject* o) { m.SetText(o); },
     [](ComMessage& m) { return m.HasText(); }, ComMessage::kTextBit},
    {"extra", [](ComMessage& m, TrackedObject* o) { m.SetExtra(o); },
     [](ComMessage& m) { return m.HasExtra(); }, ComMessage::kExtraBit},
    {"attachment", [](ComMessage& m, TrackedObject* o) { m.SetAttachment(o); },
     [](ComMessage& m) { return m.HasAttachment(); }, ComMessage::kAttachmentBit},
};

TEST_F(MessageTest, AttachingHoldsOneReferenceAndReplacingReleasesTheOld) {
    for (const AttachedSlot& slot : kAttachedSlots) {
        auto* first = new TrackedObject('1');
        auto* second = new TrackedObject('2');
        // The test keeps a reference of its own to each object, so their counts can still be read
        // after the message has let go.
        first->AddRef();
        second->AddRef();

        slot.set(*message_, first);
        EXPECT_EQ(2u, first->Count()) << slot.name;
        EXPECT_TRUE(slot.has(*message_)) << slot.name;
        EXPECT_EQ(slot.bit, message_->PresenceBits()) << slot.name;

        // Setting the same object again must not count up: the message still owns just one
        // reference.
        slot.set(*message_, first);
        EXPECT_EQ(2u, first->Count()) << slot.name << ": the same object again";

        slot.set(*message_, second);
        EXPECT_EQ(1u, first->Count()) << slot.name;
        EXPECT_EQ(2u, second->Count()) << slot.name;

        // Detaching also returns the presence byte to 0, which the next slot relies on when it
        // compares the whole byte.
        slot.set(*message_, nullptr);
        EXPECT_EQ(1u, second->Count()) << slot.name;
        EXPECT_FALSE(slot.has(*message_)) << slot.name;
        EXPECT_EQ(0u, message_->PresenceBits()) << slot.name;

        first->Release();
        second->Release();
    }
}

// The message may hold the only reference to the object it is replacing
// with itself; and detaching an absent object clears the bit all the same.
TEST_F(MessageTest, AttachingAnObjectOnlyTheMessageHeldKeepsItAlive) {
    // No AddRef here, so the message's reference is the sole one. If the second SetAttachment
    // released the old object before holding the new one, the object would end while being
    // attached.
    auto* only = new TrackedObject('o');
    message_->SetAttachment(only);
    message_->SetAttachment(only);
    EXPECT_EQ(1, TrackedObject::Alive());
    EXPECT_EQ(1u, only->Count());
    message_->SetAttachment(nullptr);
    // Nothing is attached any more, so this call must release nothing; a surplus release would
    // show in TearDown.
    message_->SetAttachment(nullptr);
    EXPECT_EQ(0, TrackedObject::Alive());
    EXPECT_FALSE(message_->HasAttachment());
}

TEST_F(MessageTest, GettersAskTheAttachedObjectItself) {
    auto* text = new TrackedObject('t');
    auto* attachment = new TrackedObject('a');
    auto* extra = new TrackedObject('e');
    message_->SetText(text);
    message_->SetAttachment(attachment);
    message_->SetExtra(extra);

    void* out = nullptr;
    ASSERT_TRUE(message_->GetText(kIdKPSerializable, &out));
    EXPECT_EQ(static_cast<KPSerializable*>(text), out);
    // One reference is the message's and one was added by GetText for the caller, who returns it
    // on the next line.
    EXPECT_EQ(2u, text->Count());
    text->Release();
    EXPECT_FALSE(message_->GetText(0x089B7DC8, &out)) << "the object is no string";

    // Cleared so that the next comparison cannot pass on a pointer left from GetText.
    out = nullptr;
    ASSERT_TRUE(message_->GetAttachment(kIdKPUnknown, &out));
    EXPECT_EQ(static_cast<KPSerializable*>(attachment), out);
    attachment->Release();

    EXPECT_EQ(static_cast<KPUnknown*>(extra), message_->GetExtra());
    EXPECT_EQ(1u, extra->Count()) << "GetExtra adds no reference";
}

TEST_F(MessageTest, EndingReleasesAttachmentThenExtraThenText) {
    // The new objects are handed over without a reference of the test's own, so each one ends as
    // soon as the message lets go of it.
    message_->SetText(new TrackedObject('T'));
    message_->SetExtra(new TrackedObject('E'));
    message_->SetAttachment(new TrackedObject('A'));
    EXPECT_EQ(0u, message_->Release());
    // The message is gone, and TearDown must not release it again.
    message_ = nullptr;
    EXPECT_EQ("AET", TrackedObject::EndLog());
}

TEST_F(MessageTest, CreateEmptyGivesAPlainMessageOfTheSameType) {
    message_->SetType(0x0B627AD2);
    message_->SetData1(5);
    void* out = nullptr;
    ASSERT_TRUE(message_->CreateEmpty(kIdKPMessageAlias, &out));
    // A void pointer may be cast back only to the type it was stored as. The alias id yields a
    // KPMessage, so the cast goes there first and down to ComMessage afterwards.
    auto* created = static_cast<KPMessage*>(out);
    EXPECT_NE(static_cast<KPMessage*>(message_), created);
    EXPECT_EQ(0x0B627AD2u, created->GetType());
    // The first data value was set on the source, but the new message has the type bit alone:
    // nothing besides the type is carried over.
    EXPECT_EQ(ComMessage::kTypeBit, static_cast<ComMessage*>(created)->PresenceBits());
    EXPECT_EQ(poolBefore_ + 2, MessagesInPool());
    // The output carries exactly one reference, and it belongs to the caller.
    EXPECT_EQ(0u, created->Release());
}

TEST_F(MessageTest, CreateEmptyOfTypeZeroLeavesTheTypeBitClear) {
    void* out = nullptr;
    ASSERT_TRUE(message_->CreateEmpty(kIdKPMessage, &out));
    EXPECT_EQ(0u, static_cast<ComMessage*>(static_cast<KPMessage*>(out))->PresenceBits());
    static_cast<KPMessage*>(out)->Release();
}

TEST_F(MessageTest, CreateEmptyForAnUnknownInterfaceLeavesNothingBehind) {
    void* out = nullptr;
    EXPECT_FALSE(message_->CreateEmpty(kIdKPSerializable, &out));
    EXPECT_EQ(nullptr, out);
    // The new message cannot be handed out under this id, so it must be back in the pool before
    // the call returns.
    EXPECT_EQ(poolBefore_ + 1, MessagesInPool());
}

// A listener as the crash reporter keeps them: it sees the message during
// the call and may keep a reference to it.
struct Listener {
    std::vector<std::uint32_t> types;
    std::vector<std::uint32_t> counts;
    KPMessage* kept = nullptr;
    bool keep = false;

    void OnMessage(KPMessage* message) {
        types.push_back(message->GetType());
        // AddRef returns the raised count, so subtracting one gives the count at the time of the
        // call. The Release that follows undoes the probe.
        counts.push_back(message->AddRef() - 1);
        message->Release();
        // Keeping takes a separate reference, because the one held by the delivery ends with it.
        if (keep) {
            message->AddRef();
            kept = message;
        }
    }
};

TEST_F(MessageTest, DeliveryHandsOneMessageToEveryTargetInOrderThenDropsIt) {
    Listener first;
    Listener second;
    std::vector<Listener*> targets{&first, &second};
    std::vector<int> order;
    // The callback is run once per target, and the recorded order proves that the targets are
    // visited from front to back.
    ASSERT_TRUE(DeliverMessage(0x0B627AD3, targets, [&order, &first](Listener* target, KPMessage* m) {
        order.push_back(target == &first ? 1 : 2);
        target->OnMessage(m);
    }));
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    EXPECT_EQ(std::vector<std::uint32_t>{0x0B627AD3}, first.types);
    EXPECT_EQ(std::vector<std::uint32_t>{0x0B627AD3}, second.types);
    EXPECT_EQ(std::vector<std::uint32_t>{1}, first.counts) << "delivery holds one reference";
    // The one message left is the fixture's own.
    EXPECT_EQ(poolBefore_ + 1, MessagesInPool()) << "the delivered message is gone";
}

TEST_F(MessageTest, ADeliveredMessageLivesOnInATargetThatKeepsIt) {
    Listener keeper;
    keeper.keep = true;
    std::vector<Listener*> targets{&keeper};
    ASSERT_TRUE(DeliverMessage(7, targets, [](Listener* target, KPMessage* m) { target->OnMessage(m); }));
    ASSERT_NE(nullptr, keeper.kept);
    EXPECT_EQ(7u, keeper.kept->GetType());
    // The fixture's message and the kept one are both out. The delivery has dropped its reference,
    // so the keeper's Release is the last and returns 0.
    EXPECT_EQ(poolBefore_ + 2, MessagesInPool());
    EXPECT_EQ(0u, keeper.kept->Release());
}

}  // namespace
