#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "TestModules.h"
#include "string/ComString.h"
#include "sysinfo/BuildId.h"
#include "sysinfo/ModuleVersionInfo.h"
#include "sysinfo/VersionLibrary.h"

namespace {

// The answer for a part that does not exist, whether the index is past 3 or the module gave no
// version.
constexpr std::uint32_t kNoPart = 0xFFFFFFFFu;
// Held as UTF-8 bytes, the encoding in which the queries return text, so it can be compared byte
// by byte.
constexpr char kCompleteDescription[] = u8"Gr\u00f6\u00dfe \u00a9 d\u00e9j\u00e0 vu";

struct Version {
    std::uint32_t parts[4];
};

Version PartsOf(ModuleVersionInfo& info) {
    return Version{{info.GetFileVersionPart(0), info.GetFileVersionPart(1),
                    info.GetFileVersionPart(2), info.GetFileVersionPart(3)}};
}

void ExpectParts(ModuleVersionInfo& info, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                 std::uint32_t d) {
    const Version version = PartsOf(info);
    EXPECT_EQ(version.parts[0], a);
    EXPECT_EQ(version.parts[1], b);
    EXPECT_EQ(version.parts[2], c);
    EXPECT_EQ(version.parts[3], d);
}

// Runs one text query, given as a member pointer, checks its answer and returns the text. The
// result is "stale" when the query did not touch it and empty when the query cleared it.
std::string ValueOf(bool (ModuleVersionInfo::*query)(KPString*), ModuleVersionInfo& info,
                    bool expectedAnswer) {
    ComString value("stale");
    EXPECT_EQ((info.*query)(&value), expectedAnswer);
    return value.CStr();
}

std::string BuildIdOfFile(const ComString& path, bool expectedAnswer) {
    ComString id("stale");
    // GetBuildIdOfFile takes a pointer to a modifiable string, while the path arrives here as a
    // const reference.
    ComString copy(path);
    EXPECT_EQ(ModuleVersionInfo::GetBuildIdOfFile(&copy, &id), expectedAnswer);
    return id.CStr();
}

std::string BuildIdOfModule(const std::wstring& path, bool expectedAnswer) {
    // Declared before info, so it is destroyed after it and the handle stays usable for the query.
    DataModule module(path);
    EXPECT_NE(module.Handle(), nullptr);
    ModuleVersionInfo info(module.Handle());
    ComString id("stale");
    EXPECT_EQ(info.GetBuildId(&id), expectedAnswer);
    return id.CStr();
}

TEST(ModuleVersionInfoTest, ReadsThePluginsOwnVersionResource) {
    ComString path = Utf8(TestBinFile(L"DebugUnlock.dll"));
    ModuleVersionInfo info(&path);
    ExpectParts(info, 1, 0, 3, 0);
    // Parts are numbered 0 to 3, so 4 is the first index out of range.
    EXPECT_EQ(info.GetFileVersionPart(4), kNoPart);
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileVersion, info, true), "1.0.3.0");
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileDescription, info, true),
              "Host plug-in that switches on the hidden cheat and debug functions");
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetLegalCopyright, info, true),
              "Copyright (C) 2026 DebugUnlock Project");
    // No "Debug Version" value: false, and the text emptied.
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetDebugVersion, info, false), "");
    ComString got;
    EXPECT_TRUE(info.GetPath(&got));
    EXPECT_STREQ(got.CStr(), path.CStr());
    // No string table at all.
    EXPECT_EQ(BuildIdOfFile(path, false), "stale");
    // An object opened by path has no module handle and refuses this query even for a file that
    // holds an identifier.
    EXPECT_FALSE(info.GetBuildId(&got));
}

TEST(ModuleVersionInfoTest, TextsOutsideAsciiComeBackInUtf8AndEmptyValuesAreFound) {
    ComString path = Utf8(TestBinFile(L"fixture_complete.dll"));
    ModuleVersionInfo info(&path);
    ExpectParts(info, 5, 1, 2600, 0);
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileDescription, info, true), kCompleteDescription);
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileVersion, info, true), "5.1.2600.0");
    // An empty value that exists answers true, while the missing one below answers false. Both
    // leave an empty text, so only the answer tells them apart.
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetLegalCopyright, info, true), "");
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetDebugVersion, info, false), "");
}

TEST(ModuleVersionInfoTest, WithoutTranslationOrResourceNothingIsAnswered) {
    // A file that does not exist is expected to behave just like a module without usable version
    // data: no exception, no parts and no texts.
    const struct {
        const wchar_t* module;
    } cases[] = {{L"fixture_no_translation.dll"}, {L"fixture_no_version.dll"}, {L"no such module.dll"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.module).CStr());
        ComString path = Utf8(TestBinFile(c.module));
        ModuleVersionInfo info(&path);
        ExpectParts(info, kNoPart, kNoPart, kNoPart, kNoPart);
        // No resource: false, and the text left as it was.
        EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileVersion, info, false), "stale");
        EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileDescription, info, false), "stale");
    }
}

// Without the version library, or with a library that lacks its calls,
// every query answers as for a file without a resource; the failed read is
// tried again once the library is back.
TEST(ModuleVersionInfoTest, WithoutTheVersionLibraryNothingIsAnswered) {
    for (const char* library : {"no-such-version-library.dll", "ntdll.dll"}) {
        SCOPED_TRACE(library);
        ComString path = Utf8(TestBinFile(L"DebugUnlock.dll"));
        ModuleVersionInfo info(&path);
        {
            const VersionLibrary standIn(library);
            ExpectParts(info, kNoPart, kNoPart, kNoPart, kNoPart);
            EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileVersion, info, false), "stale");
        }
        ExpectParts(info, 1, 0, 3, 0);
        EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileVersion, info, true), "1.0.3.0");
    }
}

TEST(ModuleVersionInfoTest, BuildIdStringsOfTheFixtures) {
    // Where a reader answers false, the expected text is "stale", because the caller's string must
    // not change. An empty identifier is a success with an empty text.
    const struct {
        const wchar_t* module;
        bool ofFile;
        const char* fromFile;
        bool ofModule;
        const char* fromModule;
    } cases[] = {
        // The placeholder is given back unchanged by both readers.
        {L"fixture_complete.dll", true, kBuildIdPlaceholder, true, kBuildIdPlaceholder},
        // The marker alone: an empty identifier.
        {L"fixture_no_translation.dll", true, "", true, ""},
        // "abc" is shorter than the marker: neither reader takes it.
        {L"fixture_no_version.dll", false, "stale", false, "stale"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.module).CStr());
        EXPECT_EQ(BuildIdOfFile(Utf8(TestBinFile(c.module)), c.ofFile), c.fromFile);
        EXPECT_EQ(BuildIdOfModule(TestBinFile(c.module), c.ofModule), c.fromModule);
    }
    EXPECT_EQ(BuildIdOfFile(Utf8(TestBinFile(L"no such module.dll")), false), "stale");
}

// Without a path the object describes the running executable, which this
// test program builds without a version resource.
TEST(ModuleVersionInfoTest, WithoutAPathTheExecutableIsDescribed) {
    wchar_t own[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
    ModuleVersionInfo info;
    ComString path;
    EXPECT_TRUE(info.GetPath(&path));
    EXPECT_EQ(Wide(path.CStr()), own);
    ExpectParts(info, kNoPart, kNoPart, kNoPart, kNoPart);
    ComString id("stale");
    EXPECT_FALSE(info.GetBuildId(&id)) << "no module handle";
}

TEST(ModuleVersionInfoTest, NoModuleHandleMeansNoBuildId) {
    ComString path = Utf8(TestBinFile(L"fixture_complete.dll"));
    ModuleVersionInfo info(&path);
    ComString id("stale");
    // The same file yields an identifier when read by path, so the refusal comes from the missing
    // handle and not from the module.
    EXPECT_FALSE(info.GetBuildId(&id));
    EXPECT_STREQ(id.CStr(), "stale");
}

// A folder whose name is outside ASCII but inside the code page: the UTF-8
// path reaches the system's code-page calls converted.
TEST(ModuleVersionInfoTest, ModulesInAFolderWithANameOutsideAscii) {
    TempFolder folder(L"Pr\u00fcfung \u00e9t\u00e9");
    const std::wstring copy = folder.Copy(L"fixture_complete.dll", L"d\u00e9j\u00e0.dll");
    ComString path = Utf8(copy);
    ModuleVersionInfo info(&path);
    ExpectParts(info, 5, 1, 2600, 0);
    EXPECT_EQ(ValueOf(&ModuleVersionInfo::GetFileDescription, info, true), kCompleteDescription);
    EXPECT_EQ(BuildIdOfFile(path, true), kBuildIdPlaceholder);

    // A loaded module names its own file in UTF-8.
    const HMODULE module = LoadLibraryW(copy.c_str());
    ASSERT_NE(module, nullptr);
    {
        // The inner scope ends this object before FreeLibrary removes the module it was built on.
        ModuleVersionInfo loaded(module);
        ComString loadedPath;
        EXPECT_TRUE(loaded.GetPath(&loadedPath));
        // Converted back to wide characters, so the comparison is with the path as it was given to
        // LoadLibraryW.
        EXPECT_EQ(Wide(loadedPath.CStr()), copy);
        ExpectParts(loaded, 5, 1, 2600, 0);
        ComString id;
        EXPECT_TRUE(loaded.GetBuildId(&id));
        EXPECT_STREQ(id.CStr(), kBuildIdPlaceholder);
    }
    FreeLibrary(module);
}

// A name the code page cannot hold is not found, rather than the file whose
// name has the conversion's stand-ins (spaces) in its place.
TEST(ModuleVersionInfoTest, PathsTheCodePageCannotHoldAreNotFound) {
    // With UTF-8 as the code page no character is lost in the conversion, so the situation tested
    // here cannot arise.
    if (GetACP() == CP_UTF8) {
        GTEST_SKIP() << "the code page holds every character";
    }
    TempFolder folder(L"code page");
    // A decoy named with two spaces, one for each character of the name asked for below. A
    // conversion that quietly put in spaces would open this file.
    folder.Copy(L"fixture_complete.dll", L"  .dll");
    ComString path = Utf8(folder.Path() + L"\u65e5\u672c.dll");
    ModuleVersionInfo info(&path);
    // The decoy's first version part is 5, so reading it by mistake would show here.
    EXPECT_EQ(info.GetFileVersionPart(0), kNoPart);
    EXPECT_EQ(BuildIdOfFile(path, false), "stale");
}

}  // namespace
