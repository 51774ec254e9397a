// The string's table as the host sees it: every slot is called by its index
// through the raw table, with the calling convention a host compiler uses.
// Nothing of the library is included here; the string comes from the one
// factory declared below.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "LastDeletedBlock.h"

// Returns a string whose reference count is still 0, so the caller either destroys it through slot
// 28 or takes references and releases them.
void* NewComString();

namespace {

using namespace std::string_view_literals;

// An id the string answers with its own address, just as it does for kStringId.
constexpr std::uint32_t kUnknownId = 1;
constexpr std::uint32_t kStringId = 0x089B7DC8;
// Returned by a search that finds nothing. The tests also pass it as a count meaning "to the end"
// and as the start of a backward search over the whole text.
constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;

// Args is deduced from the values passed, so the parameter types of the RawString wrappers fix the
// signature used for the call. A thiscall function pops its own stack arguments, so a wrapper with
// the wrong number or width of arguments would leave the stack unbalanced.
template <class Result, class... Args>
Result CallSlot(void* object, int slot, Args... args) {
    using Entry = Result(__attribute__((thiscall)) *)(void*, Args...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Entry>(table[slot])(object, args...);
}

// The host's view of a string: one call per slot, by index.
struct RawString {
    void* self;

    bool QueryInterface(std::uint32_t id, void** out) { return CallSlot<bool>(self, 0, id, out); }
    std::uint32_t AddRef() { return CallSlot<std::uint32_t>(self, 1); }
    std::uint32_t Release() { return CallSlot<std::uint32_t>(self, 2); }
    void AssignChars(const char* chars, std::uint32_t length) { CallSlot<void>(self, 3, chars, length); }
    void AssignText(const char* text) { CallSlot<void>(self, 4, text); }
    const char* CStr() { return CallSlot<const char*>(self, 5); }
    const char* Data() { return CallSlot<const char*>(self, 6); }
    std::uint32_t Length() { return CallSlot<std::uint32_t>(self, 7); }
    // A length of -1 makes the slot measure chars up to its NUL; otherwise exactly length
    // characters are compared.
    bool EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) {
        return CallSlot<bool>(self, 8, chars, length, caseSensitive);
    }
    bool IsEqual(void* other, bool caseSensitive) { return CallSlot<bool>(self, 9, other, caseSensitive); }
    bool EqualsString(void* other, bool caseSensitive) {
        return CallSlot<bool>(self, 10, other, caseSensitive);
    }
    std::int32_t CompareChars(const char* chars, std::int32_t length, bool caseSensitive) {
        return CallSlot<std::int32_t>(self, 11, chars, length, caseSensitive);
    }
    std::int32_t CompareString(void* other, bool caseSensitive) {
        return CallSlot<std::int32_t>(self, 12, other, caseSensitive);
    }
    void* CopyFrom(void* other) { return CallSlot<void*>(self, 13, other); }
    void AssignString(void* other) { CallSlot<void>(self, 14, other); }
    void Resize(std::uint32_t length) { CallSlot<void>(self, 15, length); }
    void* AppendString(void* other) { return CallSlot<void*>(self, 16, other); }
    void* AppendChars(const char* chars, std::uint32_t length) {
        return CallSlot<void*>(self, 17, chars, length);
    }
    void* InsertString(std::uint32_t position, void* other) {
        return CallSlot<void*>(self, 18, position, other);
    }
    void* InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) {
        return CallSlot<void*>(self, 19, position, chars, length);
    }
    void* ReplaceWithString(std::uint32_t position, void* other) {
        return CallSlot<void*>(self, 20, position, other);
    }
    // The count is how many characters are taken out, not how many are put in: position 2, "AB"
    // and 3 turn "12abceg" into "12ABeg".
    void* ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) {
        return CallSlot<void*>(self, 21, position, text, count);
    }
    void* Erase(std::uint32_t position, std::uint32_t count) {
        return CallSlot<void*>(self, 22, position, count);
    }
    std::uint32_t FindString(void* other, std::uint32_t start, bool caseSensitive) {
        return CallSlot<std::uint32_t>(self, 23, other, start, caseSensitive);
    }
    std::uint32_t FindText(const char* text, std::uint32_t start, bool caseSensitive) {
        return CallSlot<std::uint32_t>(self, 24, text, start, caseSensitive);
    }
    std::uint32_t FindLastString(void* other, std::uint32_t start, bool caseSensitive) {
        return CallSlot<std::uint32_t>(self, 25, other, start, caseSensitive);
    }
    std::uint32_t FindLastText(const char* text, std::uint32_t start, bool caseSensitive) {
        return CallSlot<std::uint32_t>(self, 26, text, start, caseSensitive);
    }
    // Slot 27 is variadic: cdecl, with the object as the first argument.
    template <class... Args>
    void* Sprintf(const char* format, Args... args) {
        using Entry = void* (__attribute__((cdecl)) *)(void*, const char*, ...);
        // CallSlot cannot serve here: under cdecl the object travels on the stack and the caller
        // removes the arguments, which a callee with a variable argument list could not do.
        void** table = *static_cast<void***>(self);
        return reinterpret_cast<Entry>(table[27])(self, format, args...);
    }
    // Runs the destructor and returns the object's address; flag 1 also frees the object.
    // Afterwards self may only be compared as an address.
    void* Destroy(unsigned flags) { return CallSlot<void*>(self, 28, flags); }

    // Takes the length from slot 7, so embedded NULs stay in the view. The view points into the
    // string's own storage and must be used before the next edit.
    std::string_view Text() { return std::string_view(Data(), Length()); }
};

// A string of the host's own making, laid out as the host lays out its
// table, that counts which of its slots the library reads.
class ForeignString {
public:
    // Keeps only a view, so the text must outlive the object. CStr also returns that view's
    // pointer, which needs a NUL after the last character; the string literals used here supply
    // both.
    explicit ForeignString(std::string_view text) : text_(text) {}

    // Declaration order is slot order: these functions fill slots 0 to 7 and must match the
    // indices in RawString. Adding, moving or removing a virtual function, a virtual destructor
    // included, would shift or extend the table.
    virtual bool QueryInterface(std::uint32_t, void**) { return false; }
    // The count is a constant because these objects live on the test's stack and are not freed by
    // a release.
    virtual std::uint32_t AddRef() { return 1; }
    virtual std::uint32_t Release() { return 1; }
    virtual void AssignChars(const char*, std::uint32_t) {}
    virtual void AssignText(const char*) {}
    virtual const char* CStr() {
        ++cstrCalls;
        return text_.data();
    }
    virtual const char* Data() {
        ++dataCalls;
        return text_.data();
    }
    virtual std::uint32_t Length() {
        ++lengthCalls;
        return static_cast<std::uint32_t>(text_.size());
    }

    int cstrCalls = 0;
    int dataCalls = 0;
    int lengthCalls = 0;

private:
    std::string_view text_;
};

class StringTable : public ::testing::Test {
protected:
    // Destroys through slot 28 whatever the reference count is, so a test may end with references
    // outstanding. A test that frees string_ itself must set self to null first.
    void TearDown() override {
        if (string_.self != nullptr) {
            string_.Destroy(1);
        }
    }

    RawString string_{NewComString()};
};

TEST_F(StringTable, UnknownSlotsCountAndAnswerTheirIds) {
    void* out = nullptr;
    ASSERT_TRUE(string_.QueryInterface(kUnknownId, &out));
    EXPECT_EQ(out, string_.self);
    ASSERT_TRUE(string_.QueryInterface(kStringId, &out));
    EXPECT_EQ(out, string_.self);
    // Gives out a recognizable value, its own address, so that a refused query can be seen to
    // leave it untouched.
    out = &out;
    EXPECT_FALSE(string_.QueryInterface(0xE0203645, &out));
    EXPECT_EQ(out, &out);
    // The two successful queries each took a reference, raising the count from 0 to 2, and the
    // refused one took none. AddRef therefore gives 3.
    EXPECT_EQ(string_.AddRef(), 3u);
    EXPECT_EQ(string_.Release(), 2u);
    EXPECT_EQ(string_.Release(), 1u);
}

TEST_F(StringTable, TextSlots) {
    string_.AssignChars("ab\0cd", 4);
    EXPECT_EQ(string_.Text(), "ab\0c"sv);
    EXPECT_EQ(string_.CStr(), string_.Data());
    // Index 4 is one past the four assigned characters, so this is the terminator and not the NUL
    // inside the text.
    EXPECT_EQ(string_.CStr()[4], '\0');
    string_.AssignText("hello");
    EXPECT_EQ(string_.Text(), "hello");
    // A null pointer empties the string even though the length says 4.
    string_.AssignChars(nullptr, 4);
    EXPECT_EQ(string_.Length(), 0u);
}

TEST_F(StringTable, ComparisonSlots) {
    string_.AssignText("ABC");
    ForeignString lower("abc");
    EXPECT_FALSE(string_.EqualsChars("abc", -1, true));
    EXPECT_TRUE(string_.EqualsChars("abc", -1, false));
    EXPECT_TRUE(string_.IsEqual(&lower, false));
    EXPECT_FALSE(string_.EqualsString(&lower, true));
    EXPECT_TRUE(string_.EqualsString(&lower, false));
    // IsEqual and the two EqualsString calls each read Data and Length once. The check stands
    // before the CompareString calls, which would raise the counters further.
    EXPECT_EQ(lower.dataCalls, 3);
    EXPECT_EQ(lower.lengthCalls, 3);
    // "ABC" is a prefix of "ABCD", and the shorter text orders first.
    EXPECT_EQ(string_.CompareChars("ABCD", -1, true), -1);
    EXPECT_EQ(string_.CompareChars("abd", 3, false), -1);
    // With case respected, 'A' (0x41) orders before 'a' (0x61); ignoring case, the texts are
    // equal.
    EXPECT_EQ(string_.CompareString(&lower, true), -1);
    EXPECT_EQ(string_.CompareString(&lower, false), 0);
}

TEST_F(StringTable, AssignmentSlotsReadTheOthersDataAndLength) {
    ForeignString source("x\0y"sv);
    EXPECT_EQ(string_.CopyFrom(&source), string_.self);
    EXPECT_EQ(string_.Text(), "x\0y"sv);
    string_.AssignString(&source);
    EXPECT_EQ(string_.Text(), "x\0y"sv);
    EXPECT_EQ(source.dataCalls, 2);
    EXPECT_EQ(source.lengthCalls, 2);
    // Growing from 3 to 5 characters fills the new places with NULs.
    string_.Resize(5);
    EXPECT_EQ(string_.Text(), "x\0y\0\0"sv);
}

TEST_F(StringTable, EditingSlots) {
    // The literal is split because "\03" would be read as a single octal escape; the text is four
    // characters with a NUL in third place.
    ForeignString middle("12\0" "3"sv);
    string_.AssignText("ace");
    EXPECT_EQ(string_.AppendChars("gh", 1), string_.self);
    EXPECT_EQ(string_.AppendString(&middle), string_.self);
    EXPECT_EQ(string_.Text(), "aceg12\0" "3"sv);
    // Erasing from 4 to the end leaves "aceg". Inserting one character of "bx" at 1 then gives
    // "abceg", and the four characters of middle go in front.
    EXPECT_EQ(string_.Erase(4, kNotFound), string_.self);
    EXPECT_EQ(string_.InsertChars(1, "bx", 1), string_.self);
    EXPECT_EQ(string_.InsertString(0, &middle), string_.self);
    EXPECT_EQ(string_.Text(), "12\0" "3abceg"sv);
    EXPECT_EQ(string_.ReplaceWithString(0, &middle), string_.self);
    EXPECT_EQ(string_.Text(), "12abceg") << "four characters replaced by the text before the NUL";
    EXPECT_EQ(string_.ReplaceWithText(2, "AB", 3), string_.self);
    EXPECT_EQ(string_.Text(), "12ABeg");
    // Append, insert and replace each read CStr and Length once, unlike the comparison and
    // assignment slots, which read Data.
    EXPECT_EQ(middle.cstrCalls, 3);
    EXPECT_EQ(middle.lengthCalls, 3);
    EXPECT_EQ(middle.dataCalls, 0);
}

TEST_F(StringTable, SearchSlots) {
    string_.AssignText("abcbABCB");
    // The search takes the needle only up to its NUL, so it looks for "bc". From index 2, ignoring
    // case, the first match is "BC" at 5.
    ForeignString needle("bc\0x"sv);
    EXPECT_EQ(string_.FindString(&needle, 2, false), 5u);
    EXPECT_EQ(string_.FindText("b", 2, true), 3u);
    // A start beyond the eight characters finds nothing and is not an error.
    EXPECT_EQ(string_.FindText("b", 9, true), kNotFound);
    EXPECT_EQ(string_.FindLastString(&needle, kNotFound, true), 1u);
    EXPECT_EQ(string_.FindLastText("b", kNotFound, false), 7u);
    EXPECT_EQ(needle.cstrCalls, 2);
}

TEST_F(StringTable, SprintfSlotIsVariadic) {
    string_.AssignText("old");
    // The char argument is promoted to int by the variadic call, as %c expects. The result
    // replaces "old" and is not appended to it.
    EXPECT_EQ(string_.Sprintf("%d-%s-%c", 42, "x", 'y'), string_.self);
    EXPECT_EQ(string_.Text(), "42-x-y");
}

TEST(StringTableDestruction, SlotTwentyEightFreesOnlyWithTheFlag) {
    RawString kept{NewComString()};
    kept.AssignText("a text long enough to take storage of its own");
    // Cleared immediately before the call under test, so that earlier deletes do not count.
    g_lastDeleted = nullptr;
    EXPECT_EQ(kept.Destroy(0), kept.self);
    EXPECT_EQ(g_lastDeleted, nullptr) << "flag 0 destroys in place";
    // The destructor has already run, so only the raw block is given back; a delete expression or
    // Destroy(1) would destroy the string twice.
    operator delete(kept.self);

    RawString freed{NewComString()};
    g_lastDeleted = nullptr;
    EXPECT_EQ(freed.Destroy(1), freed.self);
    EXPECT_EQ(g_lastDeleted, freed.self);
}

TEST(StringTableDestruction, ReleaseOfAFreshStringFreesIt) {
    RawString fresh{NewComString()};
    g_lastDeleted = nullptr;
    // Releasing at count 0 gives 0 and frees the string; the count does not wrap below zero.
    EXPECT_EQ(fresh.Release(), 0u);
    EXPECT_EQ(g_lastDeleted, fresh.self);

    RawString held{NewComString()};
    held.AddRef();
    held.AddRef();
    g_lastDeleted = nullptr;
    // Two references were taken, so the first release leaves 1 and frees nothing; the second
    // reaches 0 and frees the block.
    EXPECT_EQ(held.Release(), 1u);
    EXPECT_EQ(g_lastDeleted, nullptr);
    EXPECT_EQ(held.Release(), 0u);
    EXPECT_EQ(g_lastDeleted, held.self);
}

}  // namespace
