/*
 * Runs SplitFields over fixed and random lines and checks the fields it yields and whether it
 * reports the line as fully split. The calls go through SplitLine, which puts the text directly
 * before an inaccessible page and collects the results as plain strings. Fixed cases pin down the
 * rules for quotes, blanks and empty fields, while random ones check only limits that hold for any
 * line.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "string/ComString.h"
#include "utility/FieldSplitting.h"

namespace {

// Places a line so that its last byte is the last readable byte before a
// page that faults on access: a split that reads past the line crashes.
class GuardedLine {
public:
    // Page protection covers whole pages, so two are reserved together and only the second is
    // closed. The line then has to end exactly at the boundary.
    GuardedLine() {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        pageSize_ = system.dwPageSize;
        base_ = static_cast<char*>(
            VirtualAlloc(nullptr, 2 * pageSize_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD previous = 0;
        VirtualProtect(base_ + pageSize_, pageSize_, PAGE_NOACCESS, &previous);
    }
    ~GuardedLine() { VirtualFree(base_, 0, MEM_RELEASE); }

    // The line must fit in one page and gets no terminator. With 4096-byte pages a 3-byte line
    // starts at offset 4093, and an empty one starts on the closed page, where even a single read
    // faults. Each call reuses the same space.
    const char* Place(const std::string& line) {
        char* start = base_ + pageSize_ - line.size();
        std::memcpy(start, line.data(), line.size());
        return start;
    }

private:
    DWORD pageSize_ = 0;
    char* base_ = nullptr;
};

struct Split {
    bool complete;
    std::vector<std::string> fields;
};

Split SplitLine(const std::string& line, char separator, std::uint32_t capacity) {
    static GuardedLine guarded;
    std::vector<ComString> fields(capacity);
    // Goes in as the room available and comes back as the number of fields filled.
    std::uint32_t count = capacity;
    Split split;
    split.complete = SplitFields(guarded.Place(line), static_cast<std::uint32_t>(line.size()),
                                 separator, fields.data(), &count);
    for (std::uint32_t index = 0; index < count; ++index) {
        split.fields.emplace_back(fields[index].Data(), fields[index].Length());
    }
    return split;
}

using Fields = std::vector<std::string>;

TEST(SplitFields, SeparatorsInsideQuotesBelongToTheField) {
    const std::string line = "a, \"b,c\" ,d";
    const Split all = SplitLine(line, ',', 8);
    EXPECT_TRUE(all.complete);
    EXPECT_EQ(all.fields, (Fields{"a", "b,c", "d"}));

    // With room for two, the third field is left over: the answer is false, but the fields already
    // split are kept.
    const Split two = SplitLine(line, ',', 2);
    EXPECT_FALSE(two.complete);
    EXPECT_EQ(two.fields, (Fields{"a", "b,c"}));
}

// A blank separator treats a run of spaces and tabs as one gap, while two commas in a row enclose
// an empty field. A trailing comma adds no field, so "a," is complete even with room for one.
// Quotes in mid-field still protect the separator but stay in the text, and an unclosed quote is
// kept with everything after it.
TEST(SplitFields, LinesOfTheTable) {
    const struct {
        const char* line;
        char separator;
        std::uint32_t capacity;
        bool complete;
        Fields fields;
    } cases[] = {
        {"a \t  b\tc", ' ', 8, true, {"a", "b", "c"}},
        {"  \t lead and trail \t ", ' ', 8, true, {"lead", "and", "trail"}},
        {"\"x y\" z", ' ', 8, true, {"x y", "z"}},
        {"", ',', 8, true, {}},
        {" \t ", ',', 8, true, {}},
        {"a,,b", ',', 8, true, {"a", "", "b"}},
        {"a,", ',', 8, true, {"a"}},
        {"a,", ',', 1, true, {"a"}},
        {"a;b", ';', 0, false, {}},
        {"\"", ',', 8, true, {"\""}},
        {"\"open,still", ',', 8, true, {"\"open,still"}},
        {"x\"y,z\"w,v", ',', 8, true, {"x\"y,z\"w", "v"}},
        {"\"\",e", ',', 8, true, {"", "e"}},
        {"a , b", ',', 8, true, {"a", "b"}},
        {"one", ',', 1, true, {"one"}},
        {"one,two", ',', 1, false, {"one"}},
    };
    for (const auto& row : cases) {
        const Split split = SplitLine(row.line, row.separator, row.capacity);
        EXPECT_EQ(split.complete, row.complete) << row.line;
        EXPECT_EQ(split.fields, row.fields) << row.line;
    }
}

// Random lines from the characters that steer the split: no crash, no read
// past the line, and every field a piece of the line.
TEST(SplitFields, RandomLinesStayInsideTheText) {
    // The fixed seed repeats the same lines on each run, so a failure can be reproduced.
    std::mt19937 random(20261220);
    const char alphabet[] = {'a', 'b', ',', ' ', '\t', '"', ';'};
    // The array has no terminator, so its seven characters have the indexes 0 to 6.
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<std::uint32_t> capacity(0, 12);
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        for (int index = length(random); index > 0; --index) {
            line += alphabet[pick(random)];
        }
        const std::uint32_t room = capacity(random);
        const Split split = SplitLine(line, round % 2 == 0 ? ',' : ' ', room);
        ASSERT_LE(split.fields.size(), room) << line;
        for (const std::string& field : split.fields) {
            // An empty field is found at position 0 of any line and passes.
            ASSERT_NE(line.find(field), std::string::npos) << "field [" << field << "] of [" << line << "]";
        }
    }
}

}  // namespace
