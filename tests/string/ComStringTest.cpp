#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

#include "AddressSpaceHeld.h"
#include "string/ComString.h"

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

// Besides marking a failed search, this value serves below as a position or count beyond the end
// of the text.
constexpr std::uint32_t kNotFound = KPString::kNotFound;

// Passes the view's length on; the constructor without a length would stop at the first NUL.
ComString Make(std::string_view text) {
    return ComString(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The view points into the string and must not outlive it. A temporary string in an EXPECT line
// lasts until the comparison is done.
std::string_view View(const ComString& text) {
    return std::string_view(text.Text().data(), text.Text().size());
}

// Records how it is destroyed; otherwise the library's string.
class ObservedString : public ComString {
public:
    // These are static because the test reads them after the object is gone. The count adds up, so
    // the test resets it first.
    static int destroyed;
    static unsigned lastFlags;

    void* DestructorSlot(unsigned flags) override {
        // Recorded before the call to the base, which may free the object.
        ++destroyed;
        lastFlags = flags;
        return ComString::DestructorSlot(flags);
    }
};

int ObservedString::destroyed = 0;
unsigned ObservedString::lastFlags = 0;

TEST(ComStringConstruction, EveryFormHoldsItsText) {
    ComString source("hello world");
    EXPECT_EQ(View(ComString()), "");
    // The cast picks the const char* constructor among those a bare nullptr could match.
    EXPECT_EQ(View(ComString(static_cast<const char*>(nullptr))), "");
    EXPECT_EQ(View(ComString("a\0b")), "a") << "a NUL-terminated text ends at its NUL";
    EXPECT_EQ(View(ComString("a\0b", 3)), "a\0b"sv);
    // A null source gives an empty text even with a count of 5.
    EXPECT_EQ(View(ComString(nullptr, 5)), "");
    EXPECT_EQ(View(ComString(PooledString("x\0y", 3))), "x\0y"sv);
    // The cast selects the constructor that takes an interface pointer instead of the copy
    // constructor.
    EXPECT_EQ(View(ComString(static_cast<KPString*>(&source))), "hello world");
    EXPECT_EQ(View(ComString(source)), "hello world");
    EXPECT_EQ(View(ComString(source, 6)), "world");
    EXPECT_EQ(View(ComString(source, 6, 3)), "wor");
    EXPECT_EQ(View(ComString(source, 6, 100)), "world") << "the count is cut to what remains";
    // A start equal to the length, 11, is still valid and leaves nothing; 12 throws.
    EXPECT_EQ(View(ComString(source, 11)), "");
    EXPECT_THROW(ComString(source, 12), std::out_of_range);
}

TEST(ComStringConstruction, CopiesStartAtCountZeroAndAssignmentKeepsTheTargetsCount) {
    ComString source("text");
    // Counts are read here through the value AddRef returns. These are stack objects, so they must
    // not be released down to 0, which would free them like heap objects.
    source.AddRef();
    source.AddRef();
    ComString copy(source);
    // A result of 1 shows that the copy began at 0 although its source stood at 2.
    EXPECT_EQ(copy.AddRef(), 1u);

    ComString target("old");
    target.AddRef();
    target = source;
    EXPECT_EQ(View(target), "text");
    // The target held 1 before the assignment, so 2 shows that neither the source's count nor 0
    // was taken over. The assignment from a temporary below keeps it in the same way.
    EXPECT_EQ(target.AddRef(), 2u);
    target = ComString("moved");
    EXPECT_EQ(View(target), "moved");
    EXPECT_EQ(target.AddRef(), 3u);
}

TEST(ComStringCounting, ReleaseDestroysAtCountZeroOrOne) {
    ObservedString::destroyed = 0;
    ComString* fresh = new ObservedString;
    // A new object has count 0. Releasing it must answer 0 without wrapping round, and still
    // destroy it.
    EXPECT_EQ(fresh->Release(), 0u);
    EXPECT_EQ(ObservedString::destroyed, 1);
    EXPECT_EQ(ObservedString::lastFlags, 1u) << "Release frees the object";

    ComString* shared = new ObservedString;
    void* out = nullptr;
    // The query takes the first reference and AddRef the second, so the first Release leaves the
    // object alive and the second destroys it.
    ASSERT_TRUE(shared->QueryInterface(kIdKPString, &out));
    EXPECT_EQ(out, static_cast<KPString*>(shared));
    EXPECT_EQ(shared->AddRef(), 2u);
    EXPECT_EQ(shared->Release(), 1u);
    EXPECT_EQ(ObservedString::destroyed, 1);
    EXPECT_EQ(shared->Release(), 0u);
    EXPECT_EQ(ObservedString::destroyed, 2);
}

TEST(ComStringCounting, QueryInterfaceAnswersOnlyItsOwnIds) {
    ComString text;
    void* out = &text;
    EXPECT_TRUE(text.QueryInterface(kIdKPUnknown, &out));
    EXPECT_FALSE(text.QueryInterface(0x12345678, &out));
    EXPECT_EQ(out, &text) << "a refused ID leaves the out pointer";
    // One reference came from the accepted query and one from this call; the refused query added
    // none.
    EXPECT_EQ(text.AddRef(), 2u);
}

TEST(ComStringAssignment, NullClearsAndLengthsAreExact) {
    ComString text("before");
    text.Assign("a\0bc", 3);
    EXPECT_EQ(View(text), "a\0b"sv);
    EXPECT_EQ(text.CStr()[3], '\0') << "one NUL always follows the text";
    EXPECT_EQ(text.CStr(), text.Data());
    text.Assign(nullptr, 3);
    EXPECT_EQ(text.Length(), 0u);
    text.Assign("xyz");
    EXPECT_EQ(View(text), "xyz");
    text.Assign(static_cast<const char*>(nullptr));
    EXPECT_EQ(text.Length(), 0u);

    ComString other("a\0z", 3);
    EXPECT_EQ(&text.Assign(&other), &text);
    EXPECT_EQ(View(text), "a\0z"sv);
    text.Assign(&text);
    EXPECT_EQ(View(text), "a\0z"sv) << "assigning a string to itself keeps it";
}

// A length of -1 relies on the NUL behind the literal that the view was made from, because only
// chars.data() is passed on.
struct EqualsCase {
    std::string_view text;
    std::string_view chars;
    std::int32_t length;  // -1: up to the NUL of chars
    bool caseSensitive;
    bool expected;
};

TEST(ComStringComparison, EqualsChars) {
    const EqualsCase cases[] = {
        {"ABC", "abc", -1, true, false},
        {"ABC", "abc", -1, false, true},
        {"abc", "abcd", 3, true, true},
        {"abc", "ab", -1, true, false},
        {"abc", "abd", -1, false, false},
        {"", "", -1, true, true},
        {"", "", -1, false, true},
        // Case-sensitive equality compares as C text and ends at a NUL;
        // the case-insensitive one compares every byte.
        {"a\0b"sv, "a\0c"sv, 3, true, true},
        {"a\0b"sv, "a\0c"sv, 3, false, false},
        {"a\0B"sv, "a\0b"sv, 3, false, true},
    };
    for (const EqualsCase& c : cases) {
        ComString text = Make(c.text);
        EXPECT_EQ(text.Equals(c.chars.data(), c.length, c.caseSensitive), c.expected)
            << c.text << " / " << c.chars << " length " << c.length << " case " << c.caseSensitive;
    }
}

TEST(ComStringComparison, EqualsStringUsesTheOthersLength) {
    ComString text("a\0b", 3);
    ComString same("A\0B", 3);
    ComString shorter("a");
    EXPECT_TRUE(text.Equals(&same, false));
    EXPECT_FALSE(text.Equals(&same, true));
    EXPECT_FALSE(text.Equals(&shorter, true));
}

// The expected value is -1 or 1 when a byte differs. When one text begins the other it is the
// difference of the lengths, so "abcde" against "ab" gives 3.
struct CompareCase {
    std::string_view text;
    std::string_view chars;
    std::int32_t length;
    bool caseSensitive;
    std::int32_t expected;
};

TEST(ComStringComparison, CompareChars) {
    const CompareCase cases[] = {
        {"ab", "abc", -1, true, -1},
        {"abc", "ab", -1, true, 1},
        {"abd", "abc", -1, true, 1},
        {"abc", "abd", -1, true, -1},
        {"abc", "abc", -1, true, 0},
        {"abcde", "ab", -1, true, 3},
        {"ab", "abX", 2, true, 0},
        {"\xC3\xA9", "z", -1, true, 1},  // bytes compare unsigned
        {"ABC", "abd", -1, false, -1},
        {"Abc", "aBC", -1, false, 0},
        {"ABD", "abc", -1, true, -1},
        {"ABD", "abc", -1, false, 1},
    };
    for (const CompareCase& c : cases) {
        ComString text = Make(c.text);
        EXPECT_EQ(text.Compare(c.chars.data(), c.length, c.caseSensitive), c.expected)
            << c.text << " / " << c.chars << " length " << c.length << " case " << c.caseSensitive;
        ComString other = c.length == -1 ? ComString(c.chars.data())
                                         : Make(c.chars.substr(0, c.length));
        EXPECT_EQ(text.Compare(&other, c.caseSensitive), c.expected)
            << "CompareString " << c.text << " / " << c.chars;
    }
}

// Both searches get the same start. For FindText it is the lowest position a match may begin at,
// for FindLastText the highest.
struct FindCase {
    std::string_view text;
    const char* needle;
    std::uint32_t start;
    bool caseSensitive;
    std::uint32_t first;  // FindText
    std::uint32_t last;   // FindLastText
};

TEST(ComStringSearch, FindTextAndFindLastText) {
    const FindCase cases[] = {
        {"abcb", "b", 2, true, 3, 1},
        {"abcb", "b", 4, true, kNotFound, 3},
        {"abcb", "b", kNotFound, true, kNotFound, 3},
        {"abcb", "bc", 3, true, kNotFound, 1},  // the last start is cut to length minus 2
        {"abcb", "", 2, true, 2, 2},
        {"abcb", "", 10, true, kNotFound, 4},  // the empty text: smaller of start and length
        {"abcb", "abcbx", 0, true, kNotFound, kNotFound},
        {"aBcB", "b", 0, true, kNotFound, kNotFound},
        {"aBcB", "b", 0, false, 1, kNotFound},
        {"aBcB", "b", 9, false, kNotFound, 3},
        {"xAbAB", "ab", 0, false, 1, kNotFound},
        {"xAbAB", "ab", 9, false, kNotFound, 3},
        {"a\0ba"sv, "a", 1, true, 3, 0},  // the text's own NULs are searched through
    };
    for (const FindCase& c : cases) {
        ComString text = Make(c.text);
        EXPECT_EQ(text.Find(c.needle, c.start, c.caseSensitive), c.first)
            << c.text << " / " << c.needle << " from " << c.start << " case " << c.caseSensitive;
        EXPECT_EQ(text.FindLast(c.needle, c.start, c.caseSensitive), c.last)
            << c.text << " / " << c.needle << " from " << c.start << " case " << c.caseSensitive;
    }
}

TEST(ComStringSearch, StringSearchesEndAtTheOthersFirstNul) {
    ComString text("xbcabcab");
    ComString needle("bc\0zz", 5);
    EXPECT_EQ(text.Find(&needle, 2, true), 4u);
    EXPECT_EQ(text.FindLast(&needle, kNotFound, true), 4u);
    ComString upper("BC");
    EXPECT_EQ(text.Find(&upper, 0, false), 1u);
    EXPECT_EQ(text.FindLast(&upper, 3, false), 1u);
    EXPECT_EQ(text.Find(&upper, 0, true), kNotFound);
}

TEST(ComStringEditing, ResizeAppendsNulsThatCount) {
    ComString text("ab");
    text.SetLength(5);
    EXPECT_EQ(View(text), "ab\0\0\0"sv);
    EXPECT_EQ(text.Length(), 5u);
    text.SetLength(1);
    EXPECT_EQ(View(text), "a");
}

TEST(ComStringEditing, AppendInsertReplaceErase) {
    ComString text("ac");
    ComString middle("b\0B", 3);
    EXPECT_EQ(&text.Insert(1, &middle), &text);
    EXPECT_EQ(View(text), "ab\0Bc"sv) << "inserts the other's whole length";
    EXPECT_EQ(&text.Remove(1, 3), &text);
    EXPECT_EQ(View(text), "ac");
    EXPECT_EQ(&text.Insert(2, "de", 1), &text);
    EXPECT_EQ(View(text), "acd");
    EXPECT_EQ(&text.Append("xyz", 2), &text);
    EXPECT_EQ(View(text), "acdxy");
    EXPECT_EQ(&text.Append(&middle), &text);
    EXPECT_EQ(View(text), "acdxyb\0B"sv);
    text.Append(&text);
    EXPECT_EQ(View(text), "acdxyb\0Bacdxyb\0B"sv) << "appending a string to itself doubles it";
    EXPECT_EQ(&text.Remove(3, kNotFound), &text);
    EXPECT_EQ(View(text), "acd") << "the count is cut to what remains";
    text.Remove(3, 5);
    EXPECT_EQ(View(text), "acd") << "erasing at the end removes nothing";
}

TEST(ComStringEditing, ReplaceWithStringTakesTheOthersLengthAndItsTextToTheNul) {
    ComString text("abcdef");
    ComString replacement("XY\0Z", 4);
    EXPECT_EQ(&text.Replace(1, &replacement), &text);
    EXPECT_EQ(View(text), "aXYf") << "four characters replaced by the text before the NUL";
    ComString longer("123456");
    text.Replace(2, &longer);
    EXPECT_EQ(View(text), "aX123456") << "the replaced count is cut to what remains";
    text.Replace(0, &text);
    EXPECT_EQ(View(text), "aX123456") << "a string replacing itself";
}

TEST(ComStringEditing, ReplaceWithTextReplacesTheCountByTheWholeText) {
    ComString text("abcdef");
    EXPECT_EQ(&text.Replace(1, "XYZW", 2), &text);
    EXPECT_EQ(View(text), "aXYZWdef");
    text.Replace(5, "!", kNotFound);
    EXPECT_EQ(View(text), "aXYZW!");
    text.Replace(6, "end", 0);
    EXPECT_EQ(View(text), "aXYZW!end");
}

TEST(ComStringEditing, PositionsBeyondTheLengthAreOutOfRange) {
    ComString other("x");
    const std::pair<const char*, std::function<void(ComString&, std::uint32_t)>> operations[] = {
        {"Insert a string", [&](ComString& s, std::uint32_t at) { s.Insert(at, &other); }},
        {"Insert characters", [](ComString& s, std::uint32_t at) { s.Insert(at, "x", 1); }},
        {"Replace with a string", [&](ComString& s, std::uint32_t at) { s.Replace(at, &other); }},
        {"Replace with a text", [](ComString& s, std::uint32_t at) { s.Replace(at, "x", 1); }},
        {"Remove", [](ComString& s, std::uint32_t at) { s.Remove(at, 1); }},
    };
    for (const auto& [name, operation] : operations) {
        ComString text("abc");
        EXPECT_THROW(operation(text, 4), std::out_of_range) << name;
        EXPECT_THROW(operation(text, kNotFound), std::out_of_range) << name;
        EXPECT_EQ(View(text), "abc") << name << " changed the text before failing";
        EXPECT_NO_THROW(operation(text, 3)) << name << " at the length itself";
    }
}

TEST(ComStringEditing, ResultsBeyondTheLargestStringAreLengthErrors) {
    ComString text("abc");
    EXPECT_THROW(text.SetLength(kNotFound), std::length_error);
    EXPECT_THROW(text.Insert(0, "x", 0xFFFFFFF0u), std::length_error);
    EXPECT_EQ(View(text), "abc");
}

TEST(ComStringFormatting, SprintfReplacesTheTextAndMayReadIt) {
    ComString text("old text");
    EXPECT_EQ(&text.Format("%d-%s", 42, "x"), &text);
    EXPECT_EQ(View(text), "42-x");
    text.Format("[%s]", text.CStr());
    EXPECT_EQ(View(text), "[42-x]");
}

TEST(ComStringPieces, SubstringLeftAndRight) {
    const ComString text("abcdef");
    EXPECT_EQ(View(text.Substring(2, 3)), "cde");
    EXPECT_EQ(View(text.Substring(4, 100)), "ef");
    EXPECT_EQ(View(text.Substring(6, 1)), "");
    // This differs from the constructor that takes a start, which throws when the start is past
    // the end.
    EXPECT_EQ(View(text.Substring(kNotFound, 1)), "") << "no error past the end";
    EXPECT_EQ(View(text.Left(2)), "ab");
    EXPECT_EQ(View(text.Left(9)), "abcdef");
    EXPECT_EQ(View(text.Right(2)), "ef");
    // A count above the length gives the whole text; subtracting it from the length unchecked
    // would wrap round.
    EXPECT_EQ(View(text.Right(9)), "abcdef");
    EXPECT_EQ(View(text.Right(0)), "");
}

TEST(ComStringPieces, AppendAtMostReadsNoFurtherThanN) {
    ComString text("a");
    // The array has no NUL, so the count alone must stop the reading, here after two of its three
    // characters.
    const char unterminated[] = {'x', 'y', 'z'};
    EXPECT_EQ(&text.AppendAtMost(unterminated, 2), &text);
    EXPECT_EQ(View(text), "axy");
    // The NUL ends the copy before the count of 10 is reached.
    text.AppendAtMost("pq", 10);
    EXPECT_EQ(View(text), "axypq");
}

TEST(ComStringPieces, SplitAt) {
    ComString text("key=value=more");
    // The part before the separator is returned, the separator is dropped, and the text keeps the
    // rest.
    EXPECT_EQ(View(text.SplitAt("=")), "key");
    EXPECT_EQ(View(text), "value=more");
    // A separator may be longer than one character: all of "=m" is removed, so "value=more" leaves
    // "ore".
    EXPECT_EQ(View(text.SplitAt("=m")), "value");
    EXPECT_EQ(View(text), "ore");
    // When the separator is absent the result is empty and the text stays whole, so an empty
    // result alone does not tell this from a text that begins with the separator.
    EXPECT_EQ(View(text.SplitAt(";")), "");
    EXPECT_EQ(View(text), "ore");
    // An empty or null separator returns the whole text and also leaves it in place.
    EXPECT_EQ(View(text.SplitAt("")), "ore");
    EXPECT_EQ(View(text.SplitAt(nullptr)), "ore");
    EXPECT_EQ(View(text), "ore");
}

TEST(ComStringPieces, NextTokenSkipsSeparatorRuns) {
    ComString text(",,a,,b");
    ComString token("untouched");
    // The leading commas are skipped, "a" is taken, and the run of commas after it goes too, so
    // the text is left as "b".
    ASSERT_TRUE(text.NextToken(',', token));
    EXPECT_EQ(View(token), "a");
    EXPECT_EQ(View(text), "b");
    // The last token needs no separator after it. Only the call after that returns false, and it
    // leaves the token as it was.
    ASSERT_TRUE(text.NextToken(',', token));
    EXPECT_EQ(View(token), "b");
    EXPECT_EQ(View(text), "");
    EXPECT_FALSE(text.NextToken(',', token));
    EXPECT_EQ(View(token), "b");

    ComString separatorsOnly(",,,");
    // The separators are used up even though no token is found.
    EXPECT_FALSE(separatorsOnly.NextToken(',', token));
    EXPECT_EQ(View(separatorsOnly), "");
    EXPECT_EQ(View(token), "b");
}

TEST(ComStringPieces, SplitAtChar) {
    ComString text("a:b:c");
    ComString token;
    // The result tells whether the separator was found, not whether a token was produced.
    EXPECT_TRUE(text.SplitAtChar(':', token));
    EXPECT_EQ(View(token), "a");
    EXPECT_EQ(View(text), "b:c");

    ComString single("ab");
    // Without a separator the whole text moves into the token and the string ends up empty.
    EXPECT_FALSE(single.SplitAtChar(':', token));
    EXPECT_EQ(View(token), "ab");
    EXPECT_EQ(View(single), "");

    ComString leading(":x");
    // Unlike NextToken, this does not skip leading separators, so the token is empty and "x"
    // remains.
    EXPECT_TRUE(leading.SplitAtChar(':', token));
    EXPECT_EQ(View(token), "");
    EXPECT_EQ(View(leading), "x");
}

TEST(ComStringUnits, WidenSignExtendsAndNarrowKeepsOnlyAscii) {
    // Each byte becomes one unit with its sign carried over: 0xE9 gives 0xFFE9, while 0x7F stays
    // 0x7F. UTF-8 is not decoded here.
    EXPECT_EQ(ComString::WidenText("A\xE9\x7F\x80"sv), (PooledWideString{0x41, 0xFFE9, 0x7F, 0xFF80}));
    EXPECT_EQ(ComString::WidenText(ComString("a\0b", 3).Text()), (PooledWideString{'a', 0, 'b'}));
    // Units above 0x7F become '?', including 0xFFE9, so narrowing does not undo widening for such
    // bytes.
    EXPECT_EQ(ComString::NarrowText(L"A\x00E9\x007F\x0080\xFFE9"), PooledString("A?\x7F??"));
    EXPECT_EQ(ComString::NarrowText(std::wstring_view(L"a\0b", 3)), PooledString("a\0b", 3));
}

// The wide case mapping of the run-time library follows its locale; the
// library switches the process from the "C" locale to the user's on its
// first locale query, so these tests run in that state.
class ComStringCase : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The setting belongs to the whole process and
    // is not put back afterwards.
    static void SetUpTestSuite() { std::setlocale(LC_ALL, ""); }
};

struct CaseCase {
    std::string_view text;
    std::string_view lower;
    std::string_view upper;
};

TEST_F(ComStringCase, ToLowerAndToUpper) {
    // The texts are UTF-8. The literal with 0x7F is split because the letters after it are hex
    // digits and would otherwise be read as part of the escape.
    const CaseCase cases[] = {
        {"Hello, World 42!", "hello, world 42!", "HELLO, WORLD 42!"},
        {"", "", ""},
        {"a\0B"sv, "a\0b"sv, "A\0B"sv},
        {"Caf\xC3\xA9 CAF\xC3\x89", "caf\xC3\xA9 caf\xC3\xA9", "CAF\xC3\x89 CAF\xC3\x89"},      // é É
        {"\xCE\x94\xCE\xB4", "\xCE\xB4\xCE\xB4", "\xCE\x94\xCE\x94"},                        // Δ δ
        {"\xD0\x96\xD0\xB6x", "\xD0\xB6\xD0\xB6x", "\xD0\x96\xD0\x96X"},                     // Ж ж
        {"\x7F" "Ab", "\x7F" "ab", "\x7F" "AB"},
    };
    for (const CaseCase& c : cases) {
        ComString lower = Make(c.text);
        lower.ToLower();
        EXPECT_EQ(View(lower), c.lower) << c.text;
        ComString upper = Make(c.text);
        upper.ToUpper();
        EXPECT_EQ(View(upper), c.upper) << c.text;
    }
}

TEST_F(ComStringCase, ACaseChangeThatRunsOutOfMemoryLeavesTheTextUnchanged) {
    // An ASCII start, then a character that needs the wide mapping: the
    // change needs a second text as long as the first.
    const std::string original = std::string(32u << 20, 'A') + "\xC3\x89";
    ComString text(original.data(), static_cast<std::uint32_t>(original.size()));
    {
        // The inner scope gives the address space back before the checks and the second ToLower,
        // which need memory again.
        const AddressSpaceHeld held;
        EXPECT_THROW(text.ToLower(), std::bad_alloc);
    }
    // Lowering the ASCII start in place before asking for memory would fail here. EXPECT_TRUE is
    // used so that a failure does not print two texts of 32 MiB.
    EXPECT_TRUE(View(text) == original) << "the text was changed part way";
    text.ToLower();
    // The last three bytes are the final 'A' and the two-byte letter, so both kinds of mapping are
    // seen to have reached the end.
    EXPECT_EQ(View(text).substr(View(text).size() - 3), "a\xC3\xA9");
}

TEST_F(ComStringCase, TextThatOneUnitCannotHoldKeepsItsBytes) {
    // Bytes that are not UTF-8, and a character beyond the 16-bit range.
    const std::string_view cases[][2] = {
        {"Caf\xE9 X", "caf\xE9 x"},
        {"A\xC3", "a\xC3"},
        {"\x80\xC3\x89\xFF", "\x80\xC3\xA9\xFF"},
        {"\xF0\x9F\x98\x80 A", "\xF0\x9F\x98\x80 a"},
        {"\xE0\x80\x80Q", "\xE0\x80\x80q"},
    };
    // Each row also has an ASCII or accented letter that must still change: a lead byte followed
    // by a space, one cut off at the end, stray bytes on both sides of a valid letter, a four-byte
    // character, and an overlong form that is not valid UTF-8.
    for (const auto& [text, lower] : cases) {
        ComString changed = Make(text);
        changed.ToLower();
        EXPECT_EQ(View(changed), lower);
    }
}

// Long texts are changed a run at a time: every character arrives, whatever
// falls at the seams between runs.
TEST_F(ComStringCase, LongTextsKeepEveryCharacter) {
    const std::string_view upperE = "\xC3\x89", lowerE = "\xC3\xA9";
    const std::string_view upperZhe = "\xD0\x96", lowerZhe = "\xD0\xB6";
    const std::string_view emoji = "\xF0\x9F\x98\x80";
    // The single byte puts the two-byte letters that follow at odd offsets, so an even byte
    // boundary falls inside one of them.
    std::string text = "X";
    std::string lower = "x";
    // Extends the input and the expected result together, so the two stay in step through every
    // stretch.
    const auto add = [&](std::string_view from, std::string_view to, int times) {
        for (int i = 0; i < times; ++i) {
            text += from;
            lower += to;
        }
    };
    // With the "X" these letters fill 511 bytes, or 256 characters, so the four-byte character
    // added next lies across byte 512.
    add(upperE, lowerE, 255);
    add(emoji, emoji, 1);
    add(upperZhe, lowerZhe, 300);
    // A byte that is not valid UTF-8, in the middle of a long text, must neither be lost nor
    // disturb the letters after it.
    add("\xE9", "\xE9", 1);
    add("A", "a", 700);
    add(upperE, lowerE, 383);
    add("\xE3\x81\x82", "\xE3\x81\x82", 300);  // three-byte characters
    ComString changed = Make(text);
    changed.ToLower();
    EXPECT_EQ(View(changed), lower);
}

TEST_F(ComStringCase, CaseInsensitiveWorkCoversNonAsciiLetters) {
    ComString text("Stra\xC3\x9F" "e CAF\xC3\x89 \xD0\x96\xD0\x98\xD0\x97\xD0\xAC");  // ЖИЗНЬ
    EXPECT_TRUE(ComString("caf\xC3\xA9").Equals("CAF\xC3\x89", -1, false));
    EXPECT_FALSE(ComString("caf\xC3\xA9").Equals("CAF\xC3\x89", -1, true));
    EXPECT_EQ(ComString("\xCE\xB1\xCE\xB2").Compare("\xCE\x91\xCE\x92", -1, false), 0);  // αβ ΑΒ
    EXPECT_EQ(text.Find("caf\xC3\xA9", 0, false), 8u);
    EXPECT_EQ(text.FindLast("\xD0\xB6\xD0\xB8\xD0\xB7", kNotFound, false), 14u);  // жиз
    EXPECT_EQ(View(text), "Stra\xC3\x9F" "e CAF\xC3\x89 \xD0\x96\xD0\x98\xD0\x97\xD0\xAC")
        << "the texts themselves are not changed";

    EXPECT_FALSE(ComString("Caf\xE9" "a").Equals("Caf\xE9" "b", -1, false))
        << "bytes that are not UTF-8 still take part in the comparison";
}

}  // namespace
