#include <gtest/gtest.h>

#include <windows.h>
#include <direct.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "filesystem/NameValidity.h"
#include "filesystem/PathCombining.h"
#include "filesystem/PathComponents.h"
#include "filesystem/PathSplitting.h"
#include "filesystem/WideFileEntryPoints.h"
#include "filesystem/Wildcard.h"
#include "memory/LibAlloc.h"

namespace {

// Builds the string from pointer and size, so the comparison covers the whole text and not just
// the part before a zero byte.
std::string TextOf(const ComString& s) {
    return std::string(s.Text().data(), s.Text().size());
}

struct SplitCase {
    const char* path;
    const char* drive;
    const char* directory;
    const char* name;
    const char* extension;
};

// The rows fix the edge cases: a dot in a directory is no extension, a name that starts with its
// only dot is all extension, only the last dot splits "name.tar.gz", and a share has no drive, so
// its server and share belong to the directory.
const SplitCase kSplitCases[] = {
    {"C:\\dir.x\\file", "C:", "\\dir.x\\", "file", ""},
    {"\\a\\.profile", "", "\\a\\", "", ".profile"},
    {"C:name.tar.gz", "C:", "", "name.tar", ".gz"},
    {"a/b\\c.txt", "", "a/b\\", "c", ".txt"},
    {"", "", "", "", ""},
    {"\\\\server\\share\\f", "", "\\\\server\\share\\", "f", ""},
};

TEST(SplitPath, BothFormsGiveTheFourParts) {
    for (const SplitCase& c : kSplitCases) {
        char drive[kSplitDriveSize], directory[kSplitPartSize], name[kSplitPartSize],
            extension[kSplitPartSize];
        SplitPath(c.path, drive, directory, name, extension);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(directory, c.directory) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(extension, c.extension) << c.path;

        // The "x" presets show that a part missing from the path is emptied and not left as it
        // was.
        ComString d("x"), dir("x"), n("x"), e("x");
        SplitPath(ComString(c.path), &d, &dir, &n, &e);
        EXPECT_EQ(TextOf(d), c.drive);
        EXPECT_EQ(TextOf(dir), c.directory);
        EXPECT_EQ(TextOf(n), c.name);
        EXPECT_EQ(TextOf(e), c.extension);
    }
}

// A name of 300 bytes: the byte form cuts it to 255 bytes without splitting
// a two-byte character; the string form keeps it whole.
TEST(SplitPath, LongPartsAreCutOnACharacterBoundaryOnlyInTheByteForm) {
    std::string longName = "C:\\d\\";
    for (int i = 0; i < 150; ++i) {
        longName += "\xC3\xA9";  // é, two bytes
    }
    char name[kSplitPartSize];
    SplitPath(longName.c_str(), nullptr, nullptr, name, nullptr);
    // The 255-byte limit would fall inside the 128th character, so 127 whole characters of two
    // bytes remain.
    EXPECT_EQ(std::strlen(name), 254u);

    ComString whole;
    SplitPath(ComString(longName.c_str()), nullptr, nullptr, &whole, nullptr);
    EXPECT_EQ(whole.Text().size(), 300u);
}

TEST(MakePath, JoinsThePartsAddingOnlyWhatIsMissing) {
    char out[64];
    // Adds the backslash after the directory and the dot before the extension. The next call
    // already has both, with "/" accepted as the separator, so nothing is added.
    MakePath(out, sizeof out, "C:", "\\dir", "file", "txt");
    EXPECT_STREQ(out, "C:\\dir\\file.txt");
    MakePath(out, sizeof out, nullptr, "dir/", "file", ".txt");
    EXPECT_STREQ(out, "dir/file.txt");
    MakePath(out, sizeof out, "", "", "file", nullptr);
    EXPECT_STREQ(out, "file");

    // The byte form stays inside its size and never splits a character.
    MakePath(out, 6, nullptr, nullptr, "ab\xC3\xA9\xC3\xA9", nullptr);
    // Six bytes leave room for five and the terminator. "ab" and one é take four; the second é
    // would need six, so it is dropped whole.
    EXPECT_STREQ(out, "ab\xC3\xA9");
}

TEST(MakePath, TheStringFormIsNeverCut) {
    const ComString directory(std::string(400, 'd').c_str());
    const ComString name("file");
    ComString out;
    MakePath(&out, nullptr, &directory, &name, nullptr);
    // 400 bytes of directory, one added backslash and four bytes of name.
    EXPECT_EQ(out.Text().size(), 405u);
}

struct CombineCase {
    const char* path;
    const char* base;  // null: none
    const char* expected;  // null: no full form
};

const CombineCase kCombineCases[] = {
    {"..\\b", "C:\\a\\", "C:\\b"},
    {"C:\\..", nullptr, nullptr},
    {".\\x", nullptr, ".\\x"},
    {"C:\\a\\", nullptr, "C:\\a\\"},
    {"C:\\", nullptr, "C:\\"},
    {"C:\\a\\.\\b\\..\\c", nullptr, "C:\\a\\c"},
    {"x", "C:\\a", "C:\\a\\x"},
    {"a\\..", nullptr, nullptr},  // ".." above the first component
    // ".." stops at a share root as at a drive root.
    {"\\\\server\\share\\..\\x", nullptr, nullptr},
    {"\\\\server\\share\\d\\..\\x", nullptr, "\\\\server\\share\\x"},
    {"..\\..\\..\\other\\x", "\\\\srv\\share\\dir\\", nullptr},
    {"..\\x", "\\\\srv\\share\\dir\\", "\\\\srv\\share\\x"},
    // The root is found after "." components are dropped, whatever its
    // form, and a share root needs both its server and its share.
    {"\\\\srv\\\\..", nullptr, nullptr},
    {"\\\\\\x\\..", nullptr, nullptr},
    {"\\\\..", nullptr, nullptr},
    {"\\\\s\\\\x\\..\\..\\y", nullptr, nullptr},
    {"..\\..\\other\\x", "\\\\srv\\\\dir\\", nullptr},
    {"\\\\srv\\\\x", nullptr, nullptr},
    {"\\\\srv", nullptr, nullptr},
    {"\\\\s\\.\\xy\\..", nullptr, nullptr},
    {"\\\\s\\.\\xy\\z\\..", nullptr, "\\\\s\\xy"},
    {"//srv/share/../x", nullptr, nullptr},
    {"..\\..\\..\\other\\x", "\\\\?\\UNC\\srv\\share\\dir\\", nullptr},
    {"..\\x", "\\\\?\\UNC\\srv\\share\\dir\\", "\\\\?\\UNC\\srv\\share\\x"},
    {"\\\\?\\unc\\srv\\share\\..", nullptr, nullptr},
    {"\\\\?\\C:\\a\\..\\..", nullptr, nullptr},
    {"\\\\?\\C:\\a\\..", nullptr, "\\\\?\\C:\\"},
    {"\\\\.\\pipe\\x\\..\\..", nullptr, nullptr},
    {"\\\\.\\pipe\\.\\x\\..", nullptr, "\\\\.\\pipe"},
    // A path rooted at a separator keeps that root.
    {"\\a\\..", nullptr, "\\"},
    {"\\..", nullptr, nullptr},
};

TEST(CombinePath, RemovesDotComponentsAndNeverClimbsAboveARoot) {
    for (const CombineCase& c : kCombineCases) {
        char out[600];
        const char* result = CombinePath(out, c.path, sizeof out, c.base);
        if (c.expected == nullptr) {
            EXPECT_EQ(result, nullptr) << c.path;
        } else {
            ASSERT_NE(result, nullptr) << c.path;
            EXPECT_STREQ(result, c.expected) << c.path;
        }
        // A refused path must leave the output string alone, which the marker text shows.
        ComString text("unchanged");
        const ComString base(c.base);
        // The absence of a base is told by a null pointer, not by an empty string.
        const bool made = CombinePath(&text, ComString(c.path), c.base ? &base : nullptr);
        EXPECT_EQ(made, c.expected != nullptr) << c.path;
        EXPECT_EQ(TextOf(text), c.expected ? c.expected : "unchanged") << c.path;
    }
}

TEST(CombinePath, LimitsSizesAndNewBuffers) {
    const std::string base(521, 'b');
    char out[8];
    EXPECT_EQ(CombinePath(out, "x", sizeof out, base.c_str()), nullptr);
    const std::string path(520, 'p');
    EXPECT_EQ(CombinePath(out, path.c_str(), sizeof out, "C:\\"), nullptr);
    EXPECT_EQ(CombinePath(out, "abcdefgh", sizeof out, nullptr), nullptr);  // 9 bytes needed
    // Seven characters and the terminator fill the eight bytes exactly.
    EXPECT_STREQ(CombinePath(out, "abcdefg", sizeof out, nullptr), "abcdefg");
    EXPECT_EQ(CombinePath(out, nullptr, sizeof out, nullptr), nullptr);

    // With a null output the function allocates the result itself; the caller owns it and releases
    // it with LibFree.
    char* fresh = CombinePath(nullptr, "b", 0, "C:\\a");
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh, "C:\\a\\b");
    LibFree(fresh);
}

TEST(FullPath, UsesTheCurrentDriveAndDirectory) {
    char out[600];
    EXPECT_STREQ(FullPath(out, "\\\\server\\share\\x\\..\\y", sizeof out), "\\\\server\\share\\y");
    EXPECT_EQ(FullPath(out, "\\\\srv\\\\..", sizeof out), nullptr);
    EXPECT_STREQ(FullPath(out, "c:\\a\\..\\b", sizeof out), "C:\\b");

    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\windows"));
    EXPECT_STREQ(FullPath(out, "system32\\..\\x", sizeof out), "C:\\windows\\x");
    EXPECT_STREQ(FullPath(out, "\\top", sizeof out), "C:\\top");
    SetCurrentDirectoryW(current);
}

// The system keeps each drive's current directory; it records the one of a
// drive that is not current in the variable "=X:", which is how this test
// gives C: a directory while Z: is current.
class OtherDriveCurrent : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        GetCurrentDirectoryW(MAX_PATH, saved_);
        ASSERT_TRUE(SetCurrentDirectoryW(L"Z:\\"));
        ASSERT_TRUE(SetEnvironmentVariableW(L"=C:", L"C:\\windows"));
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"=C:", nullptr);
        SetCurrentDirectoryW(saved_);
    }

private:
    wchar_t saved_[MAX_PATH];
};

TEST_P(OtherDriveCurrent, FullPathUsesThatDrivesOwnDirectory) {
    const EntryForms forms(GetParam());
    char out[600];
    EXPECT_STREQ(FullPath(out, "C:", sizeof out), "C:\\windows\\");
    EXPECT_STREQ(FullPath(out, "c:system32\\..\\x", sizeof out), "C:\\windows\\x");
    EXPECT_STREQ(FullPath(out, "C:\\top", sizeof out), "C:\\top");
    EXPECT_STREQ(FullPath(out, "x", sizeof out), "Z:\\x");
}

INSTANTIATE_TEST_SUITE_P(BothForms, OtherDriveCurrent, ::testing::Bool(), FormName);

// The string forms of FullPath and GetFullPath give what a byte form's
// 520-byte buffer holds: 519 bytes and the NUL. (A name starting with a dot
// sends the path through normalisation, which leaves it as it is.)
TEST(FullPath, StringFormsHoldWhatA520ByteBufferHolds) {
    const std::string share = "\\\\srv\\share\\.";
    for (std::size_t length : {519u, 520u}) {
        const std::string path = share + std::string(length - share.size(), 'a');
        const bool fits = length < 520;
        char out[520];
        EXPECT_EQ(FullPath(out, path.c_str(), sizeof out) != nullptr, fits) << length;
        EXPECT_EQ(GetFullPath(out, path.c_str(), sizeof out, nullptr) != nullptr, fits) << length;
        ComString full("unchanged");
        EXPECT_EQ(FullPath(&full, ComString(path.c_str())), fits) << length;
        EXPECT_EQ(TextOf(full), fits ? path : "unchanged") << length;
        EXPECT_EQ(GetFullPath(&full, ComString(path.c_str()), nullptr), fits) << length;
    }
    // A clean absolute path is taken as it is, whatever its length.
    const std::string clean = "\\\\srv\\share\\" + std::string(600, 'a');
    ComString full;
    EXPECT_TRUE(GetFullPath(&full, ComString(clean.c_str()), nullptr));
    EXPECT_EQ(TextOf(full), clean);
}

TEST(GetFullPath, CleanPathsAreCopiedAndSmallSizesRefused) {
    char out[16];
    EXPECT_STREQ(GetFullPath(out, "C:\\a\\b", sizeof out, nullptr), "C:\\a\\b");
    EXPECT_STREQ(GetFullPath(out, "x\\..\\y", sizeof out, "C:\\a"), "C:\\a\\y");
    // A clean path is copied only with a byte to spare.
    EXPECT_EQ(GetFullPath(out, "C:\\abcdefghijkl", sizeof out, nullptr), nullptr);
    // This path has 14 characters, 15 bytes with the terminator, so one of the 16 is spare. The
    // refused one above has 15 characters and would fill the buffer exactly.
    EXPECT_STREQ(GetFullPath(out, "C:\\abcdefghijk", sizeof out, nullptr), "C:\\abcdefghijk");
    for (std::size_t size : {0u, 1u}) {
        char tiny[2] = {'#', '#'};
        EXPECT_EQ(GetFullPath(tiny, "C:\\a", size, nullptr), nullptr) << size;
        // The refusal must come before anything is written, even a terminator.
        EXPECT_EQ(tiny[0], '#');
    }
}

TEST(IsCleanAbsolutePath, AnyComponentStartingWithADotNeedsNormalising) {
    EXPECT_TRUE(IsCleanAbsolutePath("C:\\a\\b"));
    EXPECT_TRUE(IsCleanAbsolutePath("\\\\srv\\share"));
    // A false answer does not mean a bad path: ".hidden" is an ordinary name, but its leading dot
    // is enough to rule out the clean form.
    EXPECT_FALSE(IsCleanAbsolutePath("C:\\a\\.hidden"));
    EXPECT_FALSE(IsCleanAbsolutePath("C:/a/./b"));
    // A drive without a following separator is relative to that drive's current directory, so it
    // is not absolute.
    EXPECT_FALSE(IsCleanAbsolutePath("C:a"));
    EXPECT_FALSE(IsCleanAbsolutePath("a\\b"));
}

TEST(PathsEqual, ComparesFullFormsIgnoringCase) {
    EXPECT_TRUE(PathsEqual(ComString("C:\\Dir\\File"), ComString("c:\\dir\\x\\..\\file")));
    EXPECT_FALSE(PathsEqual(ComString("C:\\a"), ComString("C:\\b")));
    // Neither has a full form: only the same text is the same path.
    EXPECT_FALSE(PathsEqual(ComString("C:\\.."), ComString("D:\\..")));
    // When neither side can be normalised the texts themselves decide; when only one can, as in
    // the next check, the paths differ.
    EXPECT_TRUE(PathsEqual(ComString("C:\\.."), ComString("C:\\..")));
    EXPECT_FALSE(PathsEqual(ComString("C:\\.."), ComString("C:\\a")));
}

// A string holding a NUL: the text up to it is a clean path, the whole is not.
template <std::size_t N>
ComString WithNul(const char (&text)[N]) {
    return ComString(text, N - 1);
}

TEST(PathOperations, RefuseAStringHoldingANul) {
    const ComString paths[] = {WithNul("C:\\x\0\\..\\..\\..\\y"), WithNul("\\\\s\0rv\\share\\x.txt"),
                               WithNul("C:\\a\0.txt")};
    const ComString clean("C:\\a");
    for (const ComString& path : paths) {
        const std::string shown = TextOf(path).substr(0, 5);
        ComString out("unchanged");
        EXPECT_FALSE(CombinePath(&out, path, nullptr)) << shown;
        EXPECT_FALSE(CombinePath(&out, ComString("x"), &path)) << shown;
        EXPECT_FALSE(FullPath(&out, path)) << shown;
        EXPECT_FALSE(GetFullPath(&out, path, nullptr)) << shown;
        EXPECT_FALSE(GetFullPath(&out, ComString("x"), &path)) << shown;
        EXPECT_FALSE(PathsEqual(path, path)) << shown;
        EXPECT_FALSE(PathsEqual(clean, path)) << shown;
        EXPECT_FALSE(GetPathExtension(path, &out)) << shown;
        EXPECT_FALSE(GetDriveRoot(path, &out)) << shown;
        EXPECT_FALSE(GetPathDirectory(path, &out)) << shown;
        EXPECT_FALSE(GetPathFileName(path, &out, true)) << shown;
        ComString rest("unchanged");
        EXPECT_FALSE(SplitLastComponent(path, &out, &rest)) << shown;
        EXPECT_EQ(TextOf(out), "unchanged") << shown;
        EXPECT_EQ(TextOf(rest), "unchanged") << shown;

        ComString components[4];
        std::uint32_t count = 4;
        EXPECT_FALSE(SplitPathComponents(path, components, &count)) << shown;
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(IsValidPath(path, "NTFS")) << shown;
        EXPECT_FALSE(IsValidFileName(path, "NTFS")) << shown;
    }
    EXPECT_FALSE(PathsEqual(WithNul("C:\\a\0\\..\\b"), WithNul("C:\\a\0\\..\\B")));
}

struct Split {
    bool ok;
    std::vector<std::string> components;  // empty when refused
};

struct ComponentsCase {
    std::string path;
    std::uint32_t slots;
    Split byteForm;
    Split stringForm;
};

const std::string k300 = std::string(300, 'x');

// The byte form stops its scan when the slots are used and puts the rest,
// unchecked and as written, into the last one. The string form finds and
// checks every component first and folds only those that do not fit.
const ComponentsCase kComponentCases[] = {
    {"C:\\a\\b", 8, {true, {"b\\", "a\\", "C:\\"}}, {true, {"b\\", "a\\", "C:\\"}}},
    {"abc", 8, {true, {"abc\\"}}, {true, {"abc\\"}}},
    {"C:\\a\\b\\", 8, {true, {"b\\", "a\\", "C:\\"}}, {true, {"b\\", "a\\", "C:\\"}}},
    {"C:\\a\\b", 2, {true, {"b\\", "C:\\a\\"}}, {true, {"b\\", "C:\\a\\"}}},
    {"C:\\a\\b", 1, {true, {"C:\\a\\b\\"}}, {true, {"C:\\a\\b\\"}}},
    {"C:/a/b", 8, {true, {"b\\", "a/", "C:\\"}}, {true, {"b\\", "a/", "C:\\"}}},
    {"C:/a/b", 3, {true, {"b\\", "a/", "C:/"}}, {true, {"b\\", "a/", "C:\\"}}},
    {"C:\\a\\\\b", 8, {false, {}}, {false, {}}},  // an empty component
    {"C:\\a\\\\b", 2, {true, {"b\\", "C:\\a\\\\"}}, {false, {}}},
    {k300 + "\\y", 2, {false, {}}, {false, {}}},  // the rest does not fit a byte slot
    {k300 + "\\y", 3, {false, {}}, {false, {}}},
    {"a\\" + k300 + "\\y", 2, {false, {}}, {false, {}}},
    {"\\a", 1, {true, {"\\a\\"}}, {true, {"a\\"}}},
    {"\\a\\b", 2, {true, {"b\\", "\\a\\"}}, {true, {"b\\", "a\\"}}},
    {"\\a\\b", 1, {true, {"\\a\\b\\"}}, {true, {"\\a\\b\\"}}},
    {"/", 1, {true, {"/"}}, {false, {}}},
    {"/", 8, {false, {}}, {false, {}}},
    {"", 8, {false, {}}, {false, {}}},
    {"C:\\a", 0, {true, {}}, {true, {}}},  // no slots: nothing stored
};

TEST(SplitPathComponents, LastFirstWithTheRestInTheLastSlot) {
    for (const ComponentsCase& c : kComponentCases) {
        char slots[8][kComponentSlotSize] = {};
        std::uint32_t count = c.slots;
        EXPECT_EQ(SplitPathComponents(c.path.c_str(), slots, &count), c.byteForm.ok) << c.path;
        ASSERT_EQ(count, c.byteForm.components.size()) << c.path;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(slots[i], c.byteForm.components[i]) << c.path;
        }
        if (c.slots == 0) {
            EXPECT_EQ(slots[0][0], '\0');
        }

        ComString strings[8];
        count = c.slots;
        EXPECT_EQ(SplitPathComponents(ComString(c.path.c_str()), strings, &count), c.stringForm.ok)
            << c.path;
        ASSERT_EQ(count, c.stringForm.components.size()) << c.path;
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(TextOf(strings[i]), c.stringForm.components[i]) << c.path;
        }
    }
}

TEST(SplitPathComponents, RefusesComponentsOf255BytesAndRestsBeyondASlot) {
    const std::string longComponent = "C:\\" + std::string(255, 'x');
    char slots[4][kComponentSlotSize];
    std::uint32_t count = 4;
    EXPECT_FALSE(SplitPathComponents(longComponent.c_str(), slots, &count));
    EXPECT_EQ(count, 0u);
    // A rest of 300 bytes does not fit one slot of the byte form; the string
    // form holds it.
    const std::string deep = "C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" +
                             std::string(100, 'c') + "\\d";
    count = 2;
    EXPECT_FALSE(SplitPathComponents(deep.c_str(), slots, &count));
    ComString strings[2];
    count = 2;
    EXPECT_TRUE(SplitPathComponents(ComString(deep.c_str()), strings, &count));
    // The last slot receives everything but the final "d", closing backslash included: 306 bytes.
    EXPECT_EQ(TextOf(strings[1]), deep.substr(0, deep.size() - 1));
}

// The string form uses at most 32 strings: the 32nd holds the rest of a
// deeper path, whose components are checked all the same.
TEST(SplitPathComponents, TheStringFormFoldsPast32Components) {
    std::string path = "C:";
    for (int i = 0; i < 40; ++i) {
        path += "\\d" + std::to_string(i);
    }
    std::vector<ComString> strings(40);
    std::uint32_t count = 40;
    ASSERT_TRUE(SplitPathComponents(ComString(path.c_str()), strings.data(), &count));
    ASSERT_EQ(count, 32u);
    EXPECT_EQ(TextOf(strings[0]), "d39\\");
    EXPECT_EQ(TextOf(strings[31]), path.substr(0, path.find("\\d9\\") + 1));  // up to d8 and its separator

    const std::string badHead = "C:\\\\" + path.substr(3);
    count = 40;
    EXPECT_FALSE(SplitPathComponents(ComString(badHead.c_str()), strings.data(), &count));
    EXPECT_EQ(count, 0u);
}

struct LastComponentCase {
    std::string path;
    bool ok;
    const char* last;
    const char* rest;
};

const LastComponentCase kLastComponentCases[] = {
    {"C:\\dir\\file.txt", true, "file.txt\\", "C:\\dir\\"},
    {"\\dir\\file", true, "file\\", "\\dir\\"},
    {"C:/dir/file", true, "file\\", "C:/dir/"},
    {"file", true, "file\\", ""},
    {"C:\\" + k300 + "\\file", false, "", ""},
    {"C:\\\\file", false, "", ""},
};

TEST(SplitLastComponent, GivesTheLastAndEverythingInFront) {
    for (const LastComponentCase& c : kLastComponentCases) {
        ComString last("unchanged"), rest("unchanged");
        ASSERT_EQ(SplitLastComponent(ComString(c.path.c_str()), &last, &rest), c.ok) << c.path;
        if (c.ok) {
            EXPECT_EQ(TextOf(last), c.last) << c.path;
            EXPECT_EQ(TextOf(rest), c.rest) << c.path;
        }
    }
}

struct WildcardCase {
    const char* name;
    const char* pattern;
    bool insensitive;
    bool sensitive;
};

const WildcardCase kWildcardCases[] = {
    {"Data.TXT", "*.txt", true, false},
    {"data.txt", "*.txt", true, true},
    {"a", "a*", true, true},
    {"abc", "a?c", true, true},
    {"ac", "a?c", false, false},
    {"abcabd", "*abd", true, true},
    {"x.txtx", "*.txt", false, false},
    {"", "*", true, true},
    {"", "?", false, false},
    {"abc", "", false, false},
    // Only a final "*" matches at the end of the name.
    {"", "**", false, false},
    {"a", "a**", false, false},
    {"ab", "*b**", false, false},
    {"aab", "*a**", true, true},
    {"ab", "**", true, true},
};

TEST(MatchWildcard, StarsAndQuestionMarks) {
    for (const WildcardCase& c : kWildcardCases) {
        // The last argument turns on case sensitivity; only the "Data.TXT" row gives different
        // answers for the two.
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, false), c.insensitive) << c.name << " " << c.pattern;
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, true), c.sensitive) << c.name << " " << c.pattern;
    }
}

// The rules as they read, one byte at a time, trying every split at a "*":
// exponential, so only for short texts.
bool ReferenceMatch(const char* name, const char* pattern) {
    if (pattern[0] == '*' && pattern[1] == '\0') {
        return true;
    }
    if (name[0] == '\0') {
        return pattern[0] == '\0';
    }
    if (pattern[0] == '*') {
        for (; name[0] != '\0'; ++name) {
            if (ReferenceMatch(name, pattern + 1)) {
                return true;
            }
        }
        return false;
    }
    return (pattern[0] == '?' || pattern[0] == name[0]) && ReferenceMatch(name + 1, pattern + 1);
}

std::string Lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(MatchWildcard, AgreesWithTheRulesOnRandomNamesAndPatterns) {
    std::mt19937 random(20);
    const auto text = [&](const char* alphabet, std::size_t longest) {
        std::string result(random() % (longest + 1), ' ');
        const std::size_t size = std::strlen(alphabet);
        for (char& c : result) {
            c = alphabet[random() % size];
        }
        return result;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string name = text("abAB", 9);
        const std::string pattern = text("abAB*?*", 7);
        for (bool caseSensitive : {true, false}) {
            const bool expected =
                caseSensitive ? ReferenceMatch(name.c_str(), pattern.c_str())
                              : ReferenceMatch(Lowered(name).c_str(), Lowered(pattern).c_str());
            ASSERT_EQ(MatchWildcard(name.c_str(), pattern.c_str(), caseSensitive), expected)
                << name << " " << pattern << " " << caseSensitive;
        }
    }
}

// Runs of letters against many stars once took time exponential in the
// stars; these complete at once.
TEST(MatchWildcard, ManyStarsOverLongNames) {
    const std::string as800(800, 'a');
    EXPECT_FALSE(MatchWildcard(as800.c_str(), "*a*a*a*b", true));
    EXPECT_TRUE(MatchWildcard((as800 + "b").c_str(), "*a*a*a*b", false));
    const std::string stars = std::string(32766, '*');
    EXPECT_FALSE(MatchWildcard(std::string(30, 'a').c_str(), (stars + "b").c_str(), true));
    EXPECT_TRUE(MatchWildcard(std::string(30, 'a').c_str(), (stars + "a").c_str(), true));
}

TEST(IsValidFileName, CharactersDevicesDotsAndLength) {
    EXPECT_TRUE(IsValidFileName(ComString("report.txt"), nullptr));
    EXPECT_TRUE(IsValidFileName(ComString("\xC3\xA9t\xC3\xA9"), nullptr));
    // A device name stays reserved with an extension behind it, except on UDF. "console" passes
    // because the whole part before the dot has to match, not just its beginning.
    EXPECT_FALSE(IsValidFileName(ComString("CON.log"), nullptr));
    EXPECT_TRUE(IsValidFileName(ComString("CON.log"), "UDF"));
    EXPECT_FALSE(IsValidFileName(ComString("nul.txt"), "NTFS"));
    EXPECT_TRUE(IsValidFileName(ComString("console"), "NTFS"));
    EXPECT_FALSE(IsValidFileName(ComString(std::string(300, 'n').c_str()), nullptr));
    EXPECT_TRUE(IsValidFileName(ComString(std::string(256, 'n').c_str()), nullptr));
    // Names made only of dots and spaces are refused along with the empty name and the reserved
    // characters.
    for (const char* bad : {"", ".", "..", ". .", "a<b", "a:b", "a/b", "a|b", "a?", "a*"}) {
        EXPECT_FALSE(IsValidFileName(ComString(bad), nullptr)) << bad;
    }
}

// The system drops trailing dots and spaces, also in front of the
// extension's dot, before it looks for a device: each of these opens one.
TEST(IsValidFileName, DevicesAreSeenAsTheSystemSeesThem) {
    for (const char* device : {"CON ", "nul .txt", "COM1 ", "con .", "Lpt1. . ", "aux  .log. "}) {
        EXPECT_FALSE(IsValidFileName(ComString(device), "NTFS")) << device;
    }
    for (const char* name : {"con x", "a.con", " con", "nulx .txt"}) {
        EXPECT_TRUE(IsValidFileName(ComString(name), "NTFS")) << name;
    }
}

struct ValidPathCase {
    const char* path;
    const char* fileSystem;
    bool valid;
};

const ValidPathCase kValidPathCases[] = {
    {"C:\\a\\..\\b", "NTFS", false},
    {"C:\\dir\\file.txt", "NTFS", true},
    {"C:/x", "NTFS", false},
    {"C:\\dir\\", "NTFS", true},
    {"C:\\a\\\\b", "NTFS", false},
    {"C:\\a\\nul.txt", "NTFS", false},
    {"C:\\a\\nul .txt", "NTFS", false},
    {"C:\\con .\\b", "NTFS", false},
    {"C:\\a\\b\x01", "NTFS", false},
    {"C:\\a\\b", "CDFS", false},
    {"C:\\a\\b", "HFS", false},
    {"\\\\server\\share\\dir\\f.txt", "NTFS", true},
    {"\\\\server\\share", "NTFS", true},
    {"\\\\server\\\\x", "NTFS", false},
    {"\\\\con\\share\\x", "NTFS", false},
    {"\\\\srv\\prn \\x", "NTFS", false},
    {"\\\\?\\C:\\x", "NTFS", true},
    {"\\\\?\\UNC\\server\\share\\x", "NTFS", true},
    {"C:", "NTFS", false},
};

TEST(IsValidPath, RootsComponentsAndKinds) {
    for (const ValidPathCase& c : kValidPathCases) {
        EXPECT_EQ(IsValidPath(ComString(c.path), c.fileSystem), c.valid) << c.path;
    }
}

TEST(IsValidPath, LongPathsNeedTheirPrefix) {
    // 300 bytes in components of 200 and 98, each short enough alone, so only the total length can
    // cause the refusal. The "\\?\" prefix lifts that limit.
    const std::string components = "\\" + std::string(200, 'a') + "\\" + std::string(98, 'b');
    EXPECT_FALSE(IsValidPath(ComString(("C:" + components).c_str()), "NTFS"));
    EXPECT_TRUE(IsValidPath(ComString(("\\\\?\\C:" + components).c_str()), "NTFS"));
}

// The volume is asked when no kind is given: the prefix's C: is NTFS, and a
// share that cannot be reached answers nothing, which counts as FAT.
TEST(IsValidPath, AsksTheVolumeWithoutAKind) {
    EXPECT_TRUE(IsValidPath(ComString("C:\\dir\\file.txt"), nullptr));
    EXPECT_TRUE(IsValidPath(ComString("\\\\nosuchserver\\share\\x"), nullptr));
    EXPECT_FALSE(IsValidPath(ComString("dir\\file.txt"), nullptr));  // no root, no kind
}

struct MakeValidCase {
    const char* name;
    const char* expected;  // null: refused
};

const MakeValidCase kMakeValidCases[] = {
    {"a<b>:c", "abc"},
    {"dir/name?.txt", "dirname.txt"},
    {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    {"", nullptr},
    {"<>", nullptr},
    {".", nullptr},
    {"..", nullptr},
    {". .", nullptr},
    {"CON", nullptr},
    {"nul.txt", nullptr},
    {"c*o*n", nullptr},
    // The name given back is the one the system creates: trailing dots and
    // spaces dropped, and a device under them refused.
    {"a.", "a"},
    {"report.txt. . ", "report.txt"},
    {"a b", "a b"},
    {"CON ", nullptr},
    {"nul .txt", nullptr},
    {"COM1 ", nullptr},
    {"con .", nullptr},
};

TEST(MakeValidFileName, DropsBadCharactersAndRefusesWhatCannotBeAFile) {
    for (const MakeValidCase& c : kMakeValidCases) {
        ComString out("unchanged");
        EXPECT_EQ(MakeValidFileName(ComString(c.name), &out), c.expected != nullptr) << c.name;
        // On refusal the output keeps its earlier text.
        EXPECT_EQ(TextOf(out), c.expected ? c.expected : "unchanged") << c.name;
    }
}

TEST(MakeValidFileName, LongNamesAreCutWithoutSplittingACharacter) {
    // The single leading byte shifts the three-byte characters, so their boundaries lie at 1, 4, 7
    // and so on up to 256. The uncut name has 601 bytes.
    std::string name = "a";
    for (int i = 0; i < 200; ++i) {
        name += "\xE2\x82\xAC";  // €, three bytes
    }
    ComString out;
    ASSERT_TRUE(MakeValidFileName(ComString(name.c_str()), &out));
    EXPECT_EQ(out.Text().size(), 256u);  // 1 + 85 * 3
}

// Without wide calls the name goes through the ANSI code page (1252 here):
// a character it lacks turns into its substitute.
TEST(MakeValidFileName, WithoutWideCallsTheNameTakesTheCodePagesForm) {
    // The replaced table is in force only while this object lives, so it is made before the call.
    WideFileEntryPoints windows98(kWindows98);
    ComString out;
    ASSERT_TRUE(MakeValidFileName(ComString("\xC3\xA9\xE4\xB8\xAD"), &out));  // é and 中
    EXPECT_EQ(TextOf(out).substr(0, 2), "\xC3\xA9");
    // é exists in code page 1252 and survives; 中 does not. The check requires only that the text
    // changed, without fixing which substitute appears.
    EXPECT_NE(TextOf(out), "\xC3\xA9\xE4\xB8\xAD");
}

}  // namespace
