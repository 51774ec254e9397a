#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "MessageTestSupport.h"
#include "message/SerializableMessage.h"
#include "string/ComString.h"

namespace {

using refhost::HostInputStream;
using refhost::HostOutputStream;
using refhost::StreamItem;

constexpr std::uint8_t kType = ComMessage::kTypeBit;
constexpr std::uint8_t kData1 = ComMessage::kData1Bit;
constexpr std::uint8_t kData4 = ComMessage::kData4Bit;
constexpr std::uint8_t kAttachment = ComMessage::kAttachmentBit;
constexpr std::uint8_t kText = ComMessage::kTextBit;
constexpr std::uint8_t kExtra = ComMessage::kExtraBit;

// Storable messages against the test host, with every count checked at the
// end: the pool holds what it held before, no TrackedObject is left and no
// object was released more often than it was referenced.
class SerializableMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestHost();
        TrackedObject::ResetRecords();
        poolBefore_ = MessagesInPool();
        hostOverReleasesBefore_ = TestHost().OverReleases();
    }

    void TearDown() override {
        // These releases have to come before the checks. Each message has one reference of the
        // fixture, so one that a test referenced and did not release stays in the pool and shows
        // in the first comparison.
        for (SerializableMessage* message : messages_) {
            message->SharedCount().Release();
        }
        EXPECT_EQ(poolBefore_, MessagesInPool());
        // An object leaked by an earlier test would fail this in later ones too, because
        // ResetRecords keeps the count of living objects.
        EXPECT_EQ(0, TrackedObject::Alive());
        EXPECT_EQ(0, TrackedObject::OverReleases());
        EXPECT_EQ(hostOverReleasesBefore_, TestHost().OverReleases());
    }

    // A new message that the fixture releases at the end.
    SerializableMessage& NewMessage() {
        SerializableMessage* message = SerializableMessage::Create();
        // A created message starts without references; this one belongs to messages_, so a test
        // must not release it.
        message->SharedCount().AddRef();
        messages_.push_back(message);
        return *message;
    }

    static HostOutputStream Written(SerializableMessage& message) {
        HostOutputStream stream;
        EXPECT_TRUE(message.Write(LibraryStream(stream)));
        return stream;
    }

    // Read is expected to answer true for the bytes given here, also for streams that are cut
    // short or name a class the host cannot make.
    static void ReadInto(SerializableMessage& message, const std::vector<std::uint8_t>& bytes) {
        HostInputStream stream(bytes);
        EXPECT_TRUE(message.Read(LibraryStream(stream)));
    }

    static std::string TextOf(SerializableMessage& message) {
        void* found = nullptr;
        // GetText adds a reference on success. The bytes are copied before it is dropped, and the
        // marker text sets a missing text apart from an empty one.
        if (!message.GetText(kIdKPString, &found)) {
            return "<no text>";
        }
        auto* text = static_cast<KPString*>(found);
        std::string result(text->Data(), text->Length());
        text->Release();
        return result;
    }

    // The attachment as the library's storable message, without a reference.
    static SerializableMessage* AttachedMessage(SerializableMessage& message) {
        void* found = nullptr;
        if (!message.GetAttachment(kIdKPSerializableMessage, &found)) {
            return nullptr;
        }
        // The void pointer holds the address of the KPSerializableMessage table, so the cast must
        // go through that type. The reference from GetAttachment is dropped at once: the pointer
        // is good only while the outer message keeps its attachment.
        auto* attached = static_cast<SerializableMessage*>(static_cast<KPSerializableMessage*>(found));
        attached->SharedCount().Release();
        return attached;
    }

    // Every presence bit of the two optional objects has its object behind it.
    static void ExpectObjectsMatchTheirBits(SerializableMessage& message) {
        void* found = nullptr;
        EXPECT_EQ(message.HasText(), message.GetText(kIdKPUnknown, &found));
        if (found != nullptr) {
            static_cast<KPUnknown*>(found)->Release();
        }
        // Cleared so that a refused GetAttachment does not lead to a second Release of the text.
        found = nullptr;
        EXPECT_EQ(message.HasAttachment(), message.GetAttachment(kIdKPUnknown, &found));
        if (found != nullptr) {
            static_cast<KPUnknown*>(found)->Release();
        }
    }

    std::uint32_t poolBefore_ = 0;
    std::uint32_t hostOverReleasesBefore_ = 0;
    std::vector<SerializableMessage*> messages_;
};

TEST_F(SerializableMessageTest, TheTwoStorableTablesAnswerForTheWholeObject) {
    SerializableMessage& message = NewMessage();
    auto* primary = static_cast<KPSerializableMessage*>(&message);
    auto* serializable = static_cast<KPSerializable*>(&message);
    auto* plain = static_cast<KPMessage*>(&message);
    struct Answer {
        InterfaceId id;
        void* expected;
    };
    const Answer answers[] = {
        {kIdKPSerializableMessage, primary}, {kIdKPSerializable, serializable},
        {kIdKPUnknown, plain},               {kIdKPMessage, plain},
        {kIdKPMessageAlias, plain},
    };
    for (KPUnknown* table : {static_cast<KPUnknown*>(primary), static_cast<KPUnknown*>(serializable)}) {
        for (const Answer& answer : answers) {
            void* out = nullptr;
            ASSERT_TRUE(table->QueryInterface(answer.id, &out)) << std::hex << answer.id;
            EXPECT_EQ(answer.expected, out) << std::hex << answer.id;
            // The fixture holds 1, QueryInterface makes 2 and this AddRef 3. The two releases go
            // through the storable tables and bring the shared count back to 1 for the next
            // answer.
            EXPECT_EQ(3u, plain->AddRef()) << "one count for all tables";
            EXPECT_EQ(2u, table->Release());
            EXPECT_EQ(1u, serializable->Release());
        }
        void* out = nullptr;
        EXPECT_FALSE(table->QueryInterface(0x089B7DC8, &out));
    }
}

TEST_F(SerializableMessageTest, TheMessageTableKnowsOnlyTheMessageInterfaces) {
    SerializableMessage& message = NewMessage();
    void* out = nullptr;
    EXPECT_FALSE(static_cast<KPMessage*>(&message)->QueryInterface(kIdKPSerializable, &out));
    EXPECT_FALSE(static_cast<KPMessage*>(&message)->QueryInterface(kIdKPSerializableMessage, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(SerializableMessageTest, KeepsItsFlagAndNamesItsClass) {
    SerializableMessage& message = NewMessage();
    EXPECT_EQ(0u, message.GetFlag());
    message.SetFlag(0xA5);
    EXPECT_EQ(0xA5u, message.GetFlag());
    EXPECT_EQ(0u, message.PresenceBits()) << "the flag is no presence bit";
    EXPECT_EQ(0xFA198BB2u, message.GetClassId());
    EXPECT_EQ(static_cast<KPSerializable*>(&message), message.GetSerializable());
    EXPECT_EQ(2u, message.SharedCount().AddRef()) << "GetSerializable adds no reference";
    message.SharedCount().Release();
}

TEST_F(SerializableMessageTest, TheFactoryHandsOutAnyOfItsInterfacesOrNothing) {
    void* out = nullptr;
    ASSERT_TRUE(CreateSerializableMessage(kIdKPSerializable, &out));
    auto* serializable = static_cast<KPSerializable*>(out);
    EXPECT_EQ(kClassSerializableMessage, serializable->GetClassId());
    EXPECT_EQ(0u, serializable->Release());

    out = nullptr;
    // Whatever the factory made for a refused interface must be back in the pool by TearDown.
    EXPECT_FALSE(CreateSerializableMessage(0x089B7DC8, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(SerializableMessageTest, AMessageWithOnlyATypeWritesOneByteAndOneValue) {
    SerializableMessage& message = NewMessage();
    message.SetType(0x0B627AD2);
    HostOutputStream stream = Written(message);
    EXPECT_EQ((std::vector<StreamItem>{StreamItem::kUint8, StreamItem::kUint32}), stream.Items());
    EXPECT_EQ(StreamBytes().Uint8(kType).Uint32(0x0B627AD2).bytes, stream.Bytes());
}

TEST_F(SerializableMessageTest, WritesEveryPartInStreamOrder) {
    SerializableMessage& message = NewMessage();
    message.SetType(3);
    // The data is set in the reverse of stream order, so the bytes cannot owe their order to the
    // order of the setters.
    message.SetData4(44);
    message.SetData3(33);
    message.SetData2(22);
    message.SetData1(11);
    message.SetText(static_cast<KPString*>(new ComString("text")));
    // A TrackedObject starts at count 0 and the setter takes its first reference, so it ends when
    // the message drops it and the test has nothing to release.
    message.SetAttachment(new TrackedObject('a', 0xAA));
    message.SetExtra(new TrackedObject('e'));
    HostOutputStream stream = Written(message);
    const std::vector<std::uint8_t> expected =
        StreamBytes()
            .Uint8(0xFF)
            .Uint32(3)
            .Uint32(11)
            .Uint32(22)
            .Uint32(33)
            .Uint32(kClassTrackedObject)
            .Uint32(0xAA)
            .Text("text")
            .Uint32(44)
            .bytes;
    EXPECT_EQ(expected, stream.Bytes()) << "the extra object is never written";
}

TEST_F(SerializableMessageTest, TextThatIsNoStringIsWrittenAsAnEmptyString) {
    SerializableMessage& message = NewMessage();
    message.SetText(new TrackedObject('t'));
    HostOutputStream stream = Written(message);
    // The first zero is the type, written although its bit is not set; the second is the length of
    // the empty text. Nine bytes in all.
    EXPECT_EQ(StreamBytes().Uint8(kText).Uint32(0).Text("").bytes, stream.Bytes());
}

TEST_F(SerializableMessageTest, RoundTripKeepsTypeDataTextAttachmentAndBits) {
    SerializableMessage& original = NewMessage();
    original.SetType(0x0B627AD3);
    original.SetData1(0x11111111);
    // A value of 0 still sets the bit, and the copy must tell it from data that was not set, such
    // as data 2 here.
    original.SetData4(0);
    // Two bytes for each accented letter: the length in the stream counts 11 bytes, not 9
    // characters.
    original.SetText(static_cast<KPString*>(new ComString("crash \xC3\xA9t\xC3\xA9")));
    // Not made by NewMessage: the only reference is the one SetAttachment takes, so inner ends
    // with original.
    SerializableMessage& inner = *SerializableMessage::Create();
    inner.SetType(77);
    inner.SetData2(0x2222);
    inner.SetAttachment(new TrackedObject('i', 0xBEEF));
    original.SetAttachment(&inner);

    HostOutputStream written = Written(original);
    SerializableMessage& copy = NewMessage();
    HostInputStream input(written.Bytes());
    EXPECT_TRUE(copy.Read(LibraryStream(input)));
    EXPECT_EQ(0u, input.Remaining());

    EXPECT_EQ(original.PresenceBits(), copy.PresenceBits());
    EXPECT_EQ(0x0B627AD3u, copy.GetType());
    EXPECT_EQ(0x11111111u, copy.GetData1());
    EXPECT_TRUE(copy.HasData4());
    EXPECT_EQ(0u, copy.GetData4());
    EXPECT_FALSE(copy.HasData2());
    EXPECT_EQ("crash \xC3\xA9t\xC3\xA9", TextOf(copy));

    SerializableMessage* attached = AttachedMessage(copy);
    ASSERT_NE(nullptr, attached);
    EXPECT_NE(&inner, attached);
    EXPECT_EQ(inner.PresenceBits(), attached->PresenceBits());
    EXPECT_EQ(77u, attached->GetType());
    EXPECT_EQ(0x2222u, attached->GetData2());
    void* found = nullptr;
    ASSERT_TRUE(attached->GetAttachment(kIdKPSerializable, &found));
    auto* tracked = static_cast<TrackedObject*>(static_cast<KPSerializable*>(found));
    EXPECT_EQ(0xBEEFu, tracked->Payload());
    EXPECT_EQ(2u, tracked->Count()) << "held by its message, and by this test";
    tracked->Release();
}

TEST_F(SerializableMessageTest, ClassIdZeroReadsAsNoAttachment) {
    SerializableMessage& message = NewMessage();
    // After type 9 comes class ID 0, which has no data behind it, so the 4 is read as data 4. The
    // attachment bit is set in the stream and cleared in the message.
    ReadInto(message, StreamBytes().Uint8(kType | kAttachment | kData4).Uint32(9).Uint32(0).Uint32(4).bytes);
    EXPECT_FALSE(message.HasAttachment());
    EXPECT_EQ(kType | kData4, message.PresenceBits());
    EXPECT_EQ(4u, message.GetData4());
}

// The class ID under which the test host answers true but hands out nothing.
constexpr std::uint32_t kClassAnsweringNothing = 0x7E570002;

TEST_F(SerializableMessageTest, AClassTheHostCannotMakeLeavesItsDataToTheFieldsAfterIt) {
    // The output pointer is left untouched, so the reader has to test the pointer as well as the
    // answer. The class stays registered with the shared host.
    TestHost().Com().AddClass(kClassAnsweringNothing, [](InterfaceId, void**) { return true; });
    const struct {
        const char* name;
        std::uint32_t classId;
    } refusals[] = {
        {"unknown class", 0x12345678},
        {"true without an object", kClassAnsweringNothing},
    };
    for (const auto& refusal : refusals) {
        const std::size_t requestsBefore = TestHost().Com().CreateRequests().size();
        SerializableMessage& message = NewMessage();
        // The format gives no length for an attachment, so without an object the reader cannot
        // know how much to pass over. It goes on behind the class ID and 0xDA7A becomes data 4.
        ReadInto(message, StreamBytes()
                              .Uint8(kType | kAttachment | kData4)
                              .Uint32(9)
                              .Uint32(refusal.classId)
                              .Uint32(0xDA7A)
                              .bytes);
        EXPECT_FALSE(message.HasAttachment()) << refusal.name;
        EXPECT_EQ(kType | kData4, message.PresenceBits()) << refusal.name;
        EXPECT_EQ(0xDA7Au, message.GetData4()) << refusal.name << ": the attachment's data is not skipped";
        const auto& requests = TestHost().Com().CreateRequests();
        ASSERT_EQ(requestsBefore + 1, requests.size()) << refusal.name;
        EXPECT_EQ(refusal.classId, requests.back().classId) << refusal.name;
        EXPECT_EQ(kIdKPSerializable, requests.back().id) << refusal.name;
    }
}

TEST_F(SerializableMessageTest, ReadReplacesAttachmentTextAndBitsButKeepsTheExtra) {
    SerializableMessage& message = NewMessage();
    auto* extra = new TrackedObject('e');
    message.SetExtra(extra);
    message.SetText(new TrackedObject('t'));
    message.SetAttachment(new TrackedObject('a'));
    message.SetData3(3);

    ReadInto(message, StreamBytes().Uint8(kType).Uint32(5).bytes);
    EXPECT_EQ("at", TrackedObject::EndLog()) << "attachment then text dropped";
    // The extra bit is gone although the extra object is still held: the bits are taken over from
    // the stream, while the object is not touched by a read.
    EXPECT_EQ(kType, message.PresenceBits()) << "bit 7 too comes from the stream";
    EXPECT_EQ(static_cast<KPUnknown*>(extra), message.GetExtra());
    EXPECT_EQ(1u, extra->Count());
    EXPECT_EQ(1, TrackedObject::Alive());
}

TEST_F(SerializableMessageTest, ExtraBitFromTheStreamPromisesNoObject) {
    SerializableMessage& message = NewMessage();
    // The zero is the type. With only the extra bit set nothing else is read, so HasExtra is true
    // while GetExtra has nothing to give.
    ReadInto(message, StreamBytes().Uint8(kExtra).Uint32(0).bytes);
    EXPECT_TRUE(message.HasExtra());
    EXPECT_EQ(nullptr, message.GetExtra());
}

// A stream that, as a host's may, takes a reference on the string it fills
// and drops it again before it returns. The reads go to a reference host
// stream.
class ReferencingInputStream final : public KPInputStream {
public:
    explicit ReferencingInputStream(std::vector<std::uint8_t> bytes) : inner_(std::move(bytes)) {}

    // The stream lives on the test's stack, so it keeps no count and its Release ends nothing.
    bool QueryInterface(InterfaceId, void**) override { return false; }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    void UnusedSlot3() override {}
    void UnusedSlot4() override {}
    bool ReadUint8(std::uint8_t* value) override { return Inner()->ReadUint8(value); }
    void UnusedSlot6() override {}
    void UnusedSlot7() override {}
    void UnusedSlot8() override {}
    bool ReadUint32(std::uint32_t* value) override { return Inner()->ReadUint32(value); }
    void UnusedSlot10() override {}
    void UnusedSlot11() override {}
    void UnusedSlot12() override {}
    void UnusedSlot13() override {}
    void UnusedSlot14() override {}
    bool ReadString(KPString* text) override {
        // If the reader passed a string at count 0, this pair would go 0, 1, 0 and end the string
        // before the message had it. The reader must therefore hold its own reference during the
        // call.
        text->AddRef();
        const bool read = Inner()->ReadString(text);
        text->Release();
        return read;
    }

private:
    KPInputStream* Inner() { return LibraryStream(inner_); }

    HostInputStream inner_;
};

TEST_F(SerializableMessageTest, ATextSurvivesAStreamThatReferencesItWhileFillingIt) {
    SerializableMessage& message = NewMessage();
    ReferencingInputStream stream(StreamBytes().Uint8(kText).Uint32(0).Text("kept").bytes);
    EXPECT_TRUE(message.Read(&stream));
    EXPECT_EQ("kept", TextOf(message));
    void* found = nullptr;
    ASSERT_TRUE(message.GetText(kIdKPString, &found));
    // GetText makes it 2 and this Release 1; a reference forgotten by the reader would leave 2.
    EXPECT_EQ(1u, static_cast<KPString*>(found)->Release()) << "the message holds the one reference left";
}

TEST_F(SerializableMessageTest, ANullStreamIsRefusedAndChangesNothing) {
    SerializableMessage& message = NewMessage();
    message.SetText(new TrackedObject('t'));
    EXPECT_FALSE(message.Write(nullptr));
    EXPECT_FALSE(message.Read(nullptr));
    // The refusal has to come before the old text is dropped.
    EXPECT_TRUE(message.HasText());
    EXPECT_EQ(1, TrackedObject::Alive());
}

// Every cut of a complete stream, read into a message that already held
// objects: the read takes what is there, never leaves a bit without its
// object, and every reference is given back.
TEST_F(SerializableMessageTest, AStreamThatEndsEarlyLeavesAWholeMessage) {
    SerializableMessage& full = NewMessage();
    full.SetType(1);
    full.SetData1(2);
    full.SetData2(3);
    full.SetData3(4);
    full.SetData4(0xD4D4D4D4);
    full.SetAttachment(new TrackedObject('a', 6));
    full.SetText(static_cast<KPString*>(new ComString("seven")));
    const std::vector<std::uint8_t> bytes = Written(full).Bytes();

    // The stream has 38 bytes: 1 of bits, 4 of type, 12 of data 1 to 3, 8 of attachment, 9 of text
    // and 4 of data 4. Cuts 0 to 38 give 39 reads, the last one of the complete stream.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SerializableMessage& message = NewMessage();
        message.SetAttachment(new TrackedObject('o'));
        message.SetText(new TrackedObject('o'));
        ReadInto(message, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
        ExpectObjectsMatchTheirBits(message);
        EXPECT_EQ(cut == bytes.size(), message.GetData4() == 0xD4D4D4D4) << cut;
    }
}

// Three nested messages with a text each: every level makes one string, and
// every allocation in turn runs out of memory.
TEST_F(SerializableMessageTest, AReadThatRunsOutOfMemoryLeavesTheMessageAsItWas) {
    StreamBytes nested;
    nested.Uint8(kType | kData1 | kAttachment | kText).Uint32(1).Uint32(0xD1)
        .Uint32(kClassSerializableMessage);
    nested.Uint8(kType | kAttachment | kText).Uint32(2).Uint32(kClassSerializableMessage);
    nested.Uint8(kType | kText).Uint32(3).Text("three");
    // An attachment is read to its end before the text of its holder, so the texts follow from the
    // inside out.
    nested.Text("two").Text("one");

    SerializableMessage& probe = NewMessage();
    int allocations = 0;
    {
        HostInputStream stream(nested.bytes);
        // The stream is built before the counter is read, so the count covers the read alone.
        const int callsBefore = GlobalNewCalls();
        probe.ReadFrom(LibraryStream(stream));
        allocations = GlobalNewCalls() - callsBefore;
    }
    ASSERT_EQ(TextOf(probe), "one");
    ASSERT_GE(allocations, 3);

    SerializableMessage& message = NewMessage();
    message.SetType(77);
    message.SetData1(5);
    TrackedObject* text = new TrackedObject('t');
    TrackedObject* attachment = new TrackedObject('a');
    message.SetText(text);
    message.SetAttachment(attachment);
    const std::uint8_t bitsBefore = message.PresenceBits();
    // Taken after both messages exist, since they and the probe's attachments hold blocks of their
    // own.
    const std::uint32_t poolBefore = MessagesInPool();
    const int blocksBefore = LiveGlobalBlocks();
    // At failing 0 the first allocation throws, at 1 the second, up to the last one the probe
    // counted, so the read is broken off once at each allocation.
    for (int failing = 0; failing < allocations; ++failing) {
        {
            HostInputStream stream(nested.bytes);
            FailGlobalNewAfter(failing);
            EXPECT_THROW(message.ReadFrom(LibraryStream(stream)), std::bad_alloc) << failing;
            // Lifted at once, because the checks below may allocate too.
            FailGlobalNewAfter(-1);
        }
        EXPECT_EQ(message.PresenceBits(), bitsBefore) << failing;
        EXPECT_EQ(message.GetType(), 77u) << failing;
        EXPECT_EQ(message.GetData1(), 5u) << failing;
        EXPECT_EQ(text->Count(), 1u) << failing << ": the text is still the message's";
        EXPECT_EQ(attachment->Count(), 1u) << failing;
        EXPECT_EQ(MessagesInPool(), poolBefore) << failing << ": nested messages released";
        EXPECT_EQ(LiveGlobalBlocks(), blocksBefore) << failing << ": strings released";
    }
    Written(message);
    ReadInto(message, nested.bytes);
    EXPECT_EQ(TextOf(message), "one") << "the message reads once memory is there";
}

TEST_F(SerializableMessageTest, NestingStopsAtTheDepthLimit) {
    StreamBytes nested;
    const unsigned levels = 20000;
    for (unsigned level = 0; level < levels; ++level) {
        // Nine bytes a level, and the type numbers the levels from 1, so that the walk below can
        // tell which one it has reached.
        nested.Uint8(kType | kAttachment).Uint32(level + 1).Uint32(kClassSerializableMessage);
    }
    SerializableMessage& message = NewMessage();
    ReadInto(message, nested.bytes);

    unsigned depth = 1;
    for (SerializableMessage* level = AttachedMessage(message); level != nullptr;
         level = AttachedMessage(*level)) {
        ++depth;
        EXPECT_EQ(depth, level->GetType());
        // The last message made had the attachment bit in its stream but got no object; its bit
        // must be cleared.
        ExpectObjectsMatchTheirBits(*level);
    }
    EXPECT_EQ(SerializableMessage::kMaxAttachmentDepth, depth);
}

}  // namespace
