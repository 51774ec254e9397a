/*
 * Checks the drive list, path validity, special folders and module path against the system the
 * test runs on. Values fixed by the test prefix are written out as literals, while those that
 * depend on the user or the build are asked of the Windows API at run time. The helpers bring both
 * sides to std::string first, so a failed comparison prints readable text.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "filesystem/Drives.h"
#include "filesystem/ModulePath.h"
#include "filesystem/NameValidity.h"
#include "filesystem/SpecialFolders.h"
#include "filesystem/WideDirectoryEntryPoints.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

// Copies by pointer and size, so a null character inside the text would show up in a comparison
// instead of cutting it short.
std::string TextOf(const ComString& s) {
    return std::string(s.Text().data(), s.Text().size());
}

// The first conversion only measures and the second fills the string. The length is passed
// explicitly, so no terminator is counted; for an empty input both calls answer 0 and the result
// is empty.
std::string Utf8(const std::wstring& wide) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], bytes,
                        nullptr, nullptr);
    return text;
}

// The output starts as "unchanged", so a call that answers true without writing anything fails the
// comparison. A refusal becomes "(none)".
std::string Folder(std::uint32_t kind) {
    ComString out("unchanged");
    return GetSpecialFolder(kind, &out, false) ? TextOf(out) : "(none)";
}

// The shell gives these folders without a final separator, so one is added to match what
// GetSpecialFolder is expected to return.
std::string ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, 0, path);
    return Utf8(path) + "\\";
}

// Cuts after the last backslash and keeps it: "C:\t\a.exe" gives "C:\t\".
std::wstring OwnFolder() {
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own, length);
    return path.substr(0, path.rfind(L'\\') + 1);
}

// The test prefix has a CD-ROM drive e:, a network drive n: and a removable
// drive r: besides C: and Z:.
TEST(Drives, RootsAndKindsInTheSystemsOrder) {
    // Both lists start with an entry that must vanish. If GetDrives appended instead of replacing,
    // six roots would come back where five are expected.
    PooledVector<ComString> roots{ComString("stale")};
    PooledVector<DriveKind> kinds{DriveOther};
    ASSERT_TRUE(GetDrives(&roots, &kinds));
    std::vector<std::string> texts;
    for (const ComString& root : roots) {
        texts.push_back(TextOf(root));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"c:\\", "e:\\", "n:\\", "r:\\", "z:\\"}));
    EXPECT_EQ(std::vector<DriveKind>(kinds.begin(), kinds.end()),
              (std::vector<DriveKind>{DriveFixed, DriveCdRom, DriveRemote, DriveRemovable, DriveFixed}));
    // No drive in the prefix has these two kinds, so the mapping is called directly.
    EXPECT_EQ(DriveKindOf(DRIVE_RAMDISK), DriveRamDisk);
    EXPECT_EQ(DriveKindOf(DRIVE_NO_ROOT_DIR), DriveOther);
}

// The CD-ROM's file system (CDFS) takes no paths; the network drive's
// (NTFS) does.
TEST(Drives, TheVolumesFileSystemDecidesPathValidity) {
    EXPECT_FALSE(IsValidPath(ComString("e:\\dir\\file.txt"), nullptr));
    EXPECT_TRUE(IsValidPath(ComString("n:\\dir\\file.txt"), nullptr));
    EXPECT_TRUE(IsValidPath(ComString("r:\\dir\\file.txt"), nullptr));
}

TEST(SpecialFolders, TheSystemsFoldersWithAFinalSeparator) {
    EXPECT_EQ(Folder(FolderWindows), "C:\\windows\\");
    EXPECT_EQ(Folder(FolderFonts), "C:\\windows\\Fonts\\");
    EXPECT_EQ(Folder(FolderExecutable), Utf8(OwnFolder()));
    EXPECT_EQ(Folder(FolderUserDesktop), ShellFolder(CSIDL_DESKTOPDIRECTORY));
    EXPECT_EQ(Folder(FolderCommonAppData), ShellFolder(CSIDL_COMMON_APPDATA));
    EXPECT_EQ(Folder(FolderUserDocuments), ShellFolder(CSIDL_PERSONAL));
    EXPECT_EQ(Folder(FolderCommonPrograms), ShellFolder(CSIDL_COMMON_PROGRAMS));
    EXPECT_EQ(Folder(14), "(none)");
    // The user's folders live in the test's own home inside the build.
    EXPECT_NE(Folder(FolderUserDesktop).find("users"), std::string::npos);
}

// The recycle bin has no file-system path here, and nothing stands in for
// it: above all not the desktop, which a caller emptying the bin would
// empty.
TEST(SpecialFolders, TheRecycleBinHasNoStandIn) {
    ComString out("unchanged");
    EXPECT_FALSE(GetSpecialFolder(FolderRecycleBin, &out, false));
    EXPECT_EQ(TextOf(out), "unchanged");
}

TEST(SpecialFolders, CreatingAFolderThatExistsSucceeds) {
    ComString out;
    EXPECT_TRUE(GetSpecialFolder(FolderUserAppData, &out, true));
    EXPECT_EQ(TextOf(out), ShellFolder(CSIDL_APPDATA));
}

// Without SHGetFolderPathW the older shell calls and the fixed texts are
// used.
TEST(SpecialFolders, WithoutTheNewerShellCallTheFallbacks) {
    // Named locals live to the end of the test; unnamed temporaries would be gone before the first
    // Folder call.
    WideFileEntryPoints files98(kWindows98);
    WideDirectoryEntryPoints directories98(kWindows98);
    EXPECT_EQ(Folder(FolderRecycleBin), "C:\\recycled\\");
    EXPECT_EQ(Folder(FolderFonts), "C:\\windows\\Fonts\\");
    EXPECT_EQ(Folder(FolderWindows), "C:\\windows\\");
    EXPECT_EQ(Folder(FolderUserDesktop), ShellFolder(CSIDL_DESKTOPDIRECTORY));
    EXPECT_EQ(Folder(FolderCommonMusic), ShellFolder(CSIDL_COMMON_MUSIC));
}

TEST(ModulePath, TheExecutablesPath) {
    wchar_t own[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    const std::string expected = Utf8(std::wstring(own, length));
    ComString path;
    EXPECT_EQ(GetModuleFilePath(&path), expected.size());
    EXPECT_EQ(TextOf(path), expected);

    // One char longer than the text. Offering only the text's length leaves no room for the
    // terminator, so the call must answer 0 and leave the '#' in place; the full size succeeds and
    // answers the length without the terminator.
    std::vector<char> buffer(expected.size() + 1, '#');
    EXPECT_EQ(GetModuleFilePathChars(buffer.data(), expected.size()), 0u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetModuleFilePathChars(buffer.data(), buffer.size()), expected.size());
    EXPECT_EQ(std::string(buffer.data()), expected);
}

}  // namespace
