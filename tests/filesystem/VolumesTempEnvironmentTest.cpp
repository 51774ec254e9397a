#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "FileTestSupport.h"
#include "ShortcutFixture.h"
#include "filesystem/EnvironmentValues.h"
#include "filesystem/ShortcutPath.h"
#include "filesystem/TemporaryFiles.h"
#include "filesystem/VolumeQueries.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

std::string TextOf(const ComString& s) {
    return std::string(s.Text().data(), s.Text().size());
}

TEST(VolumeQueries, AskTheDrivesVolume) {
    EXPECT_EQ(GetMaxComponentLength(ComString("C:\\windows")), 255u);
    EXPECT_EQ(GetMaxComponentLength(ComString("e:\\")), 221u);  // the CD-ROM drive
    ComString label("unchanged");
    EXPECT_TRUE(GetVolumeLabel(ComString("C:\\"), &label));
    EXPECT_NE(TextOf(label), "unchanged");
    // Without a drive there is nothing to ask: UNC and relative paths fail.
    for (const char* path : {"\\\\server\\share\\x", "relative\\x", ""}) {
        label = "unchanged";
        EXPECT_FALSE(GetVolumeLabel(ComString(path), &label)) << path;
        EXPECT_EQ(TextOf(label), "unchanged");
        EXPECT_EQ(GetVolumeSerial(ComString(path)), 0u) << path;
        EXPECT_EQ(GetMaxComponentLength(ComString(path)), 0u) << path;
    }
}

// Sets TMP and TEMP for the test's lifetime, which is where the system
// takes its temporary directory from.
class TemporaryDirectoryVariables {
public:
    explicit TemporaryDirectoryVariables(const std::wstring& value) {
        Save(L"TMP", &tmp_);
        Save(L"TEMP", &temp_);
        SetEnvironmentVariableW(L"TMP", value.c_str());
        SetEnvironmentVariableW(L"TEMP", value.c_str());
    }
    ~TemporaryDirectoryVariables() {
        SetEnvironmentVariableW(L"TMP", tmp_.c_str());
        SetEnvironmentVariableW(L"TEMP", temp_.c_str());
    }

private:
    static void Save(const wchar_t* name, std::wstring* value) {
        wchar_t buffer[1024] = {};
        GetEnvironmentVariableW(name, buffer, 1024);
        *value = buffer;
    }
    std::wstring tmp_;
    std::wstring temp_;
};

class TemporaryFiles : public ::testing::TestWithParam<bool> {
protected:
    EntryForms forms_{GetParam()};
    ScratchFolder scratch_;
};

INSTANTIATE_TEST_SUITE_P(BothForms, TemporaryFiles, ::testing::Bool(), FormName);

TEST_P(TemporaryFiles, TheDirectoryIsTheSystemsInItsLongForm) {
    wchar_t expected[MAX_PATH];
    GetTempPathW(MAX_PATH, expected);
    GetLongPathNameW(expected, expected, MAX_PATH);
    ComString directory;
    ASSERT_TRUE(GetTempDirectory(&directory));
    EXPECT_EQ(Wide(TextOf(directory)), expected);
    EXPECT_EQ(TextOf(directory).back(), '\\');
}

// A directory without a long form (it does not exist) keeps its text.
TEST_P(TemporaryFiles, WithoutALongFormTheShortTextIsKept) {
    TemporaryDirectoryVariables variables(L"C:\\no\\such\\temp\\");
    ComString directory;
    ASSERT_TRUE(GetTempDirectory(&directory));
    EXPECT_EQ(TextOf(directory), "C:\\no\\such\\temp\\");
}

// A directory too long for the 260-unit buffer is no directory, and no
// temporary file lands anywhere else instead.
TEST_P(TemporaryFiles, ADirectoryTooLongForTheBufferFails) {
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L't') + L"\\";
    TemporaryDirectoryVariables variables(tooLong);
    ComString directory("unchanged");
    EXPECT_FALSE(GetTempDirectory(&directory));
    EXPECT_EQ(TextOf(directory), "unchanged");

    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(Wide(scratch_.Path()).c_str());
    ComString name;
    EXPECT_FALSE(CreateTempFile(&name, nullptr));
    SetCurrentDirectoryW(current);
    EXPECT_EQ(TextOf(name), "");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(scratch_ / "TQ_*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
}

TEST_P(TemporaryFiles, NamesCountDownFromTheTimeWhileTaken) {
    const std::string directory = scratch_.Path() + "\\";
    const long now = static_cast<long>(std::time(nullptr));
    for (long n = now - 5; n <= now + 5; ++n) {
        WriteFileBytes(directory + "TQ_" + std::to_string(n) + ".tmp", "taken");
    }
    ComString name;  // empty: the default prefix
    ASSERT_TRUE(CreateTempFileIn(ComString(directory.c_str()), &name, nullptr));
    EXPECT_EQ(TextOf(name), directory + "TQ_" + std::to_string(now - 6) + ".tmp");
    EXPECT_EQ(ReadFileBytes(TextOf(name)), "");
}

TEST_P(TemporaryFiles, PrefixExtensionAndTheDirectoryAsGiven) {
    ComString name("pre");
    ASSERT_TRUE(CreateTempFileIn(ComString((scratch_ / "in").c_str()), &name, ".log"));
    const std::string text = TextOf(name);
    EXPECT_EQ(text.rfind(scratch_ / "inpre", 0), 0u) << text;  // no separator added
    EXPECT_EQ(text.substr(text.size() - 4), ".log");
    EXPECT_TRUE(PathExists(text));

    ComString inTemp("kp10_");
    ASSERT_TRUE(CreateTempFile(&inTemp, nullptr));
    ComString directory;
    GetTempDirectory(&directory);
    EXPECT_EQ(TextOf(inTemp).rfind(TextOf(directory) + "kp10_", 0), 0u);
    EXPECT_TRUE(DeleteFileW(Wide(TextOf(inTemp)).c_str()));
}

// The shortcut's target comes back as UTF-8 in both forms: the ANSI
// resolver's text is converted from the code page (1252 holds é).
TEST_P(TemporaryFiles, ShortcutTargetsAreUtf8) {
    const std::string target = scratch_ / "\xC3\xA9t\xC3\xA9.txt";
    WriteFileBytes(target, "t");
    ASSERT_TRUE(MakeShortcut(scratch_ / "to.lnk", target));
    ComString out("unchanged");
    ASSERT_TRUE(ResolveShortcut(ComString((scratch_ / "to.lnk").c_str()), &out));
    EXPECT_EQ(TextOf(out), target);
    out = "unchanged";
    EXPECT_FALSE(ResolveShortcut(ComString(target.c_str()), &out));
    EXPECT_EQ(TextOf(out), "unchanged");
}

// Values around the 128-byte first buffer: the value and its NUL fit up to
// 127 bytes; beyond that the buffer grows to the size the system asks for.
TEST(EnvironmentValues, EveryLengthComesBackWhole) {
    for (std::size_t length : {1u, 126u, 127u, 128u, 300u}) {
        std::string value;
        for (std::size_t i = 0; i < length; ++i) {
            value += static_cast<char>('a' + i % 26);
        }
        ASSERT_TRUE(SetEnvironmentVariableA("KP_ENV_TEST", value.c_str()));
        ComString out;
        ASSERT_TRUE(GetEnvironmentValue(ComString("KP_ENV_TEST"), &out)) << length;
        EXPECT_EQ(TextOf(out), value) << length;
    }
    ASSERT_TRUE(SetEnvironmentVariableA("KP_ENV_TEST", ""));
    ComString out("unchanged");
    EXPECT_FALSE(GetEnvironmentValue(ComString("KP_ENV_TEST"), &out));
    SetEnvironmentVariableA("KP_ENV_TEST", nullptr);
    EXPECT_FALSE(GetEnvironmentValue(ComString("KP_ENV_TEST"), &out));
    EXPECT_EQ(TextOf(out), "unchanged");
}

}  // namespace
