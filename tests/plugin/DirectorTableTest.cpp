/*
 * Drives the loaded director through raw table calls and compares its answers with what the
 * reference host recorded. Queries enter through either table and must lead to the same two
 * pointers and one shared count. The PluginTest cases start with a director already connected to
 * host_, while the FreshPluginTest case sees it before Connect.
 */
#include <string>
#include <vector>

#include "PluginTest.h"

// The director's primary table, slot by slot, and the identity it shares
// with its hooks sub-object.

using refhost::HostString;

namespace {

enum class Entry { kPrimary, kHooks };
enum class Answer { kPrimary, kHooks, kRefused };

// One query: the table it goes in through, the ID asked for and the pointer expected back.
struct QueryCase {
    Entry entry;
    std::uint32_t id;
    Answer answer;
};

class DirectorQuery : public PluginTest, public ::testing::WithParamInterface<QueryCase> {};

// Adds reserved to the ID so that both arguments leave a trace in the list. The context must be
// the vector handed to ListClasses.
void RecordClass(std::uint32_t classId, std::uint32_t reserved, void* context) {
    static_cast<std::vector<std::uint32_t>*>(context)->push_back(classId + reserved);
}

}  // namespace

TEST_P(DirectorQuery, AnswersItsOwnIdsOnlyAndCountsOnce) {
    const QueryCase& c = GetParam();
    void* hooks = director_.Hooks();
    ASSERT_NE(hooks, nullptr);
    EXPECT_NE(hooks, director_.Pointer());

    // A variable holding its own address gives a non-null value that no interface pointer can
    // equal, so a refusal that wrote null or anything else to out would show.
    void* sentinel = &sentinel;
    void* out = sentinel;
    const bool found = c.entry == Entry::kPrimary ? director_.QueryInterface(c.id, &out)
                                                  : RawHooks(hooks).QueryInterface(c.id, &out);
    switch (c.answer) {
    case Answer::kPrimary:
        EXPECT_TRUE(found);
        EXPECT_EQ(out, director_.Pointer());
        // The count is read through the primary table even when the query came in through the
        // hooks, which shows that both work on one counter.
        EXPECT_EQ(director_.GetRefCount(), 1u);
        break;
    case Answer::kHooks:
        EXPECT_TRUE(found);
        EXPECT_EQ(out, hooks);
        EXPECT_EQ(director_.GetRefCount(), 1u);
        break;
    case Answer::kRefused:
        EXPECT_FALSE(found);
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(director_.GetRefCount(), 0u);
        break;
    }
}

// ID 1 asked of the hooks must give the primary pointer, so a caller can compare identities
// whichever interface it holds. 0x03FA40BF gives the hooks pointer from both sides. 0 and
// 0xFFFFFFFF cover the ends of the ID range.
INSTANTIATE_TEST_SUITE_P(Ids, DirectorQuery, ::testing::Values(
    QueryCase{Entry::kPrimary, 1, Answer::kPrimary},
    QueryCase{Entry::kPrimary, 0xA21EE941, Answer::kPrimary},
    QueryCase{Entry::kPrimary, 0x03FA40BF, Answer::kHooks},
    QueryCase{Entry::kPrimary, 0, Answer::kRefused},
    QueryCase{Entry::kPrimary, 0x089B7DC8, Answer::kRefused},
    QueryCase{Entry::kPrimary, 0xFFFFFFFF, Answer::kRefused},
    QueryCase{Entry::kHooks, 1, Answer::kPrimary},
    QueryCase{Entry::kHooks, 0xA21EE941, Answer::kPrimary},
    QueryCase{Entry::kHooks, 0x03FA40BF, Answer::kHooks},
    QueryCase{Entry::kHooks, 2, Answer::kRefused}));

TEST_F(PluginTest, BothTablesMoveOneCountThatNeverGoesBelowZero) {
    RawHooks hooks = Hooks();
    EXPECT_EQ(director_.AddRef(), 1u);
    EXPECT_EQ(director_.AddRef(), 2u);
    EXPECT_EQ(hooks.AddRef(), 3u);
    EXPECT_EQ(director_.GetRefCount(), 3u);
    EXPECT_EQ(director_.DropReference(), 2u);
    EXPECT_EQ(hooks.Release(), 1u);
    EXPECT_EQ(director_.Release(), 0u);

    // Each of the three ways to drop a reference is tried at zero. Without a floor the first would
    // wrap to 4294967295 and the following answers would count down from there.
    EXPECT_EQ(director_.Release(), 0u);
    EXPECT_EQ(hooks.Release(), 0u);
    EXPECT_EQ(director_.DropReference(), 0u);
    EXPECT_EQ(director_.GetRefCount(), 0u);
    // The director outlives a release at zero.
    EXPECT_EQ(director_.GetDirectorId(), 0x4AC0AF82u);
}

TEST_F(PluginTest, FixedAnswers) {
    EXPECT_EQ(director_.GetDirectorId(), 0x4AC0AF82u);
    EXPECT_EQ(director_.ReservedQuery(), 0u);
    EXPECT_TRUE(director_.Poll());
    EXPECT_TRUE(director_.ReadyCheck());
    // ReadyCheck is asked at a count of zero and again at two, since outstanding references must
    // not change its answer.
    director_.AddRef();
    director_.AddRef();
    EXPECT_TRUE(director_.ReadyCheck());
}

TEST_F(FreshPluginTest, ConnectToHostKeepsTheHostAndCopiesThePath) {
    // The text "stale" shows that an unconnected director overwrites the caller's string with an
    // empty one instead of leaving it alone.
    HostString copy("stale");
    EXPECT_TRUE(director_.CopyLibraryPath(&copy));
    EXPECT_EQ(copy.Text(), "");
    EXPECT_EQ(director_.GetCom(), nullptr);
    EXPECT_EQ(director_.GetFrameworkPointer(), nullptr);

    Connect();
    EXPECT_EQ(director_.GetCom(), static_cast<refhost::KPCOM*>(&host_.Com()));
    EXPECT_EQ(director_.GetFrameworkPointer(), static_cast<refhost::KPFramework*>(&host_.Framework()));
    EXPECT_TRUE(director_.CopyLibraryPath(&copy));
    EXPECT_EQ(copy.Text(), path_.Text());
    // Connecting asks for the framework and nothing else of the host.
    EXPECT_EQ(host_.Framework().Registrations(), 0u);
    EXPECT_EQ(host_.Framework().ApplicationRequests(), 0u);
    EXPECT_TRUE(host_.Com().CreateRequests().empty());
    // Connecting must not add a reference to the director itself.
    EXPECT_EQ(director_.GetRefCount(), 0u);
}

TEST_F(PluginTest, ThePathIsCopiedByLengthNotUpToANul) {
    // The ten characters include the NUL after "C:\a". A copy that stopped there would keep four
    // of them, so the expected string is built with an explicit length too.
    path_.AssignChars("C:\\a\0b.dll", 10);
    Connect();
    HostString copy;
    director_.CopyLibraryPath(&copy);
    EXPECT_EQ(copy.Text(), std::string("C:\\a\0b.dll", 10));
}

TEST_F(PluginTest, ANullComIsRefusedAndChangesNothing) {
    // A path different from the connected one reveals a refusal that still stored its second
    // argument.
    HostString other("D:\\elsewhere.dll");
    EXPECT_FALSE(director_.ConnectToHost(nullptr, &other));
    EXPECT_EQ(director_.GetCom(), static_cast<refhost::KPCOM*>(&host_.Com()));
    HostString copy;
    director_.CopyLibraryPath(&copy);
    EXPECT_EQ(copy.Text(), path_.Text());
}

TEST_F(PluginTest, ReconnectingReplacesHostAndPath) {
    refhost::ReferenceHost second;
    // With no framework in the second host, the pointer from the first must give way to null; a
    // leftover would show in GetFrameworkPointer.
    second.Com().SetFramework(nullptr);
    HostString otherPath("D:\\second\\DebugUnlock.dll");
    EXPECT_TRUE(director_.ConnectToHost(&second.Com(), &otherPath));
    EXPECT_EQ(director_.GetCom(), static_cast<refhost::KPCOM*>(&second.Com()));
    EXPECT_EQ(director_.GetFrameworkPointer(), nullptr);
    HostString copy;
    director_.CopyLibraryPath(&copy);
    EXPECT_EQ(copy.Text(), otherPath.Text());
}

TEST_F(PluginTest, OffersNoClasses) {
    std::vector<std::uint32_t> listed;
    director_.ListClasses(&RecordClass, &listed);
    EXPECT_TRUE(listed.empty());

    void* sentinel = &sentinel;
    void* out = sentinel;
    // A refused creation must leave out alone, as a refused query does.
    EXPECT_FALSE(director_.CreateClassObject(0xFA198BB2, 1, &out));
    EXPECT_EQ(out, sentinel);
}
