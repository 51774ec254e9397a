// Shortcuts made with the system's shell-link component, then resolved and
// opened.

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <memory>
#include <string>

#include "FileTestSupport.h"
#include "ShortcutFixture.h"
#include "TestThread.h"
#include "filesystem/ComFile.h"
#include "filesystem/ShortcutResolution.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

constexpr DWORD kWindows98 = 0xC0000A04;
constexpr std::uint32_t kErrorUnresolved = ERROR_CANT_RESOLVE_FILENAME;

// Gives the target, or the answer as decimal text when it is not positive, so that a failed
// comparison shows the code itself.
std::string ResolvedA(const std::string& link) {
    char target[MAX_PATH + 1] = {};
    const std::int32_t answer = ResolveShortcutA(link.c_str(), target, sizeof target);
    return answer > 0 ? std::string(target) : std::to_string(answer);
}

class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileBytes(target, "target bytes");
        ASSERT_TRUE(MakeShortcut(link, target));
        // Has the extension of a shortcut but 19 bytes of plain text, so only its content can make
        // it unresolvable.
        WriteFileBytes(broken, "no shortcut in here");
    }
    // Declared before the three paths because their initializers use it, and members are
    // initialized in declaration order.
    ScratchFolder folder;
    std::string target = folder / "target.txt";
    std::string link = folder / "to target.lnk";
    std::string broken = folder / "broken.lnk";
};

TEST_F(ShortcutTest, BothResolversGiveTheTarget) {
    EXPECT_EQ(ResolvedA(link), target);
    PooledWideString wide;
    ASSERT_TRUE(ResolveShortcutW(Wide(link).c_str(), &wide));
    EXPECT_EQ(std::wstring(wide.c_str()), Wide(target));
}

TEST_F(ShortcutTest, TheExtensionIsTheTextFromTheLastDotInAnyCase) {
    const std::string upper = folder / "UPPER.LNK";
    ASSERT_TRUE(CopyFileA(link.c_str(), upper.c_str(), FALSE));
    EXPECT_EQ(ResolvedA(upper), target);

    // The last dot of x.lnk\inner is in the folder's name, so the extension is ".lnk\inner" and
    // the file counts as no shortcut.
    CreateDirectoryA((folder / "x.lnk").c_str(), nullptr);
    WriteFileBytes(folder / "x.lnk\\inner", "inner");
    struct Case {
        std::string path;
        std::int32_t answer;
    };
    const Case cases[] = {
        {folder / "x.lnk\\inner", kNoShortcut},
        {folder / "no dot here", kNoShortcut},
        {folder / "short.lnkx", kNoShortcut},
        {"nodot", kNoShortcut},
        {broken, kUnresolvableShortcut},
        {folder / "missing.lnk", kUnresolvableShortcut},
    };
    for (const Case& c : cases) {
        // A null buffer of size 0 is allowed and asks for the answer alone.
        EXPECT_EQ(ResolveShortcutA(c.path.c_str(), nullptr, 0), c.answer) << c.path;
        PooledWideString wide;
        EXPECT_FALSE(ResolveShortcutW(Wide(c.path).c_str(), &wide)) << c.path;
        EXPECT_TRUE(wide.empty());
    }
}

TEST_F(ShortcutTest, ASmallBufferGetsACutTargetAndTheFullLength) {
    // A size of 4 leaves room for three characters and the NUL. The answer still counts the whole
    // target and its NUL, so an answer above the size passed tells the caller that the text was
    // cut.
    char cut[6] = "#####";
    EXPECT_EQ(ResolveShortcutA(link.c_str(), cut, 4), static_cast<std::int32_t>(target.size() + 1));
    EXPECT_EQ(std::string(cut), target.substr(0, 3));
    EXPECT_EQ(ResolveShortcutA(link.c_str(), nullptr, 0), static_cast<std::int32_t>(target.size() + 1));
}

TEST_F(ShortcutTest, AThreadInTheMultithreadedApartmentResolvesAndStaysInIt) {
    bool resolved = false;
    HRESULT again = E_FAIL;
    TestThread thread([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        PooledWideString wide;
        resolved = ResolveShortcutW(Wide(link).c_str(), &wide) &&
                   ResolveShortcutA(link.c_str(), nullptr, 0) > 0;
        // S_FALSE: this thread's own set-up is still in place.
        again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // Both CoInitializeEx calls succeeded, the second with S_FALSE, so each needs its own
        // CoUninitialize.
        CoUninitialize();
        CoUninitialize();
    });
    // The lambda writes resolved and again by reference, so they are read only once the thread has
    // ended.
    ASSERT_TRUE(thread.Join(kThreadPatienceMs));
    EXPECT_TRUE(resolved);
    EXPECT_EQ(again, S_FALSE);
}

// A shell link with nothing but its header: it names no target at all.
std::string EmptyShortcutBytes() {
    std::string bytes(0x4C + 4, '\0');
    // The header begins with its own size as a little-endian 32-bit number: 0x4C, then three bytes
    // left zero. The flags behind the class identifier stay zero as well, which declares neither
    // an item list nor a link location.
    bytes[0] = 0x4C;
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    bytes.replace(4, 16, reinterpret_cast<const char*>(clsid), 16);
    bytes[0x3C] = 1;  // shown normally
    return bytes;
}

TEST_F(ShortcutTest, AShortcutWithoutATargetIsUnresolvable) {
    const std::string empty = folder / "empty.lnk";
    WriteFileBytes(empty, EmptyShortcutBytes());
    EXPECT_EQ(ResolveShortcutA(empty.c_str(), nullptr, 0), kUnresolvableShortcut);
    PooledWideString wide;
    EXPECT_FALSE(ResolveShortcutW(Wide(empty).c_str(), &wide));
}

// Runs each of its tests twice, with false and with true as the parameter handed to EntryForms.
class ShortcutOpenTest : public ShortcutTest, public ::testing::WithParamInterface<bool> {
protected:
    // A member, so it is in place before SetUp makes the shortcut and lasts until after the test
    // body.
    EntryForms forms{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Branches, ShortcutOpenTest, ::testing::Bool(), FormName);

TEST_P(ShortcutOpenTest, OpeningAShortcutOpensItsTarget) {
    ComFile file(link.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead | FileAccessWrite, OpenExisting, 0));
    char bytes[7] = {};
    ASSERT_TRUE(file.ReadFully(bytes, 6));
    EXPECT_STREQ(bytes, "target");
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
    ASSERT_TRUE(file.WriteFully("new", 3));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ResolvedA(link), target);
}

TEST_P(ShortcutOpenTest, AnUnresolvableShortcutIsOpenedItselfButNeverTruncated) {
    ComFile file(broken.c_str());
    for (std::uint32_t creation : {CreateAlways, TruncateExisting}) {
        EXPECT_FALSE(file.OpenFile(FileAccessWrite, creation, 0));
        EXPECT_EQ(file.LastError(), kErrorUnresolved);
    }
    EXPECT_EQ(ReadFileBytes(broken), "no shortcut in here");
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(file.GetLength(), 19u);
}

// An ANSI target of 260 characters or more does not fit Open's buffer: cut,
// it would name another file.
TEST(ShortcutLongTarget, TheAnsiBranchNeverOpensACutTarget) {
    ScratchFolder folder;
    const std::string deep = folder / std::string(150, 'D');
    CreateDirectoryW(Wide(deep).c_str(), nullptr);
    const std::string target = deep + "\\" + std::string(150, 'L') + ".txt";
    WriteFileBytes(target, "long target");
    ASSERT_EQ(ReadFileBytes(target), "long target");
    const std::string link = folder / "long.lnk";
    ASSERT_TRUE(MakeShortcut(link, target));
    const std::string linkBytes = ReadFileBytes(link);

    WideFileEntryPoints windows98(kWindows98);
    ComFile file(link.c_str());
    EXPECT_FALSE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
    EXPECT_EQ(file.LastError(), kErrorUnresolved);
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(file.GetLength(), linkBytes.size());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(link), linkBytes);
}

}  // namespace
