#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "MessageTestSupport.h"
#include "message/SerializableMessage.h"

namespace {

// Streams of random bytes, salted with the values a reader acts on: the
// class IDs the host can make, class ID 0 and short string lengths, so that
// attachments and texts are found, nested and cut short.
class RandomStream {
public:
    explicit RandomStream(std::uint32_t seed) : random_(seed) {}

    std::vector<std::uint8_t> Next() {
        StreamBytes stream;
        const int pieces = Below(24);
        for (int piece = 0; piece < pieces; ++piece) {
            switch (Below(6)) {
            case 0:
            case 1:
                stream.Uint8(static_cast<std::uint8_t>(random_()));
                break;
            case 2:
                stream.Uint32(kClassSerializableMessage);
                break;
            case 3:
                stream.Uint32(kClassTrackedObject);
                break;
            case 4:
                stream.Uint32(static_cast<std::uint32_t>(Below(6)));
                break;
            default:
                stream.Uint32(static_cast<std::uint32_t>(random_()));
                break;
            }
        }
        return stream.bytes;
    }

private:
    int Below(int bound) { return static_cast<int>(random_() % static_cast<std::uint32_t>(bound)); }

    std::mt19937 random_;
};

TEST(RandomStreamTest, RandomStreamsCrashNothingAndBalanceEveryReference) {
    refhost::ReferenceHost& host = TestHost();
    // One creation request first, so that the host's record of them holds
    // its one block already.
    void* warmUp = nullptr;
    host.Com().CreateInstance(0, kIdKPSerializable, &warmUp);
    TrackedObject::ResetRecords();
    const std::uint32_t poolBefore = MessagesInPool();
    const std::uint32_t hostOverReleasesBefore = host.OverReleases();
    const int globalBlocksBefore = LiveGlobalBlocks();

    RandomStream streams(0x5EED);
    int withAttachment = 0;
    int withText = 0;
    for (int run = 0; run < 5000; ++run) {
        SerializableMessage* message = SerializableMessage::Create();
        message->SharedCount().AddRef();
        {
            refhost::HostInputStream stream(streams.Next());
            EXPECT_TRUE(message->Read(LibraryStream(stream)));
        }
        withAttachment += message->HasAttachment();
        withText += message->HasText();
        void* found = nullptr;
        ASSERT_EQ(message->HasAttachment(), message->GetAttachment(kIdKPUnknown, &found)) << run;
        if (found != nullptr) {
            static_cast<KPUnknown*>(found)->Release();
        }
        found = nullptr;
        ASSERT_EQ(message->HasText(), message->GetText(kIdKPUnknown, &found)) << run;
        if (found != nullptr) {
            static_cast<KPUnknown*>(found)->Release();
        }
        EXPECT_EQ(0u, message->SharedCount().Release());
        ASSERT_EQ(poolBefore, MessagesInPool()) << run;
        ASSERT_EQ(0, TrackedObject::Alive()) << run;
    }
    EXPECT_EQ(0, TrackedObject::OverReleases());
    EXPECT_EQ(hostOverReleasesBefore, host.OverReleases());
    EXPECT_EQ(globalBlocksBefore, LiveGlobalBlocks());
    // The salting must actually reach both kinds of object.
    EXPECT_GT(withAttachment, 100);
    EXPECT_GT(withText, 100);
}

}  // namespace
