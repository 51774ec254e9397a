#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "filesystem/ComTextFile.h"

namespace {

using Lines = std::vector<std::string>;

class TextFileTest : public ::testing::Test {
protected:
    // Every line the file gives, read with the implicit open.
    Lines ReadLines(const std::string& bytes, std::int32_t readCapacity = -1) {
        WriteFileBytes(path, bytes);
        ComTextFile file(path.c_str());
        file.ChangeBufferSizes(readCapacity, -1);
        return ReadRemainingLines(file);
    }
    Lines ReadRemainingLines(ComTextFile& file) {
        Lines lines;
        ComString line;
        while (file.ReadLine(&line)) {
            lines.emplace_back(line.Data(), line.Length());
        }
        EXPECT_EQ(line.Length(), 0u);
        return lines;
    }

    ScratchFolder folder;
    std::string path = folder / "text.txt";
};

TEST_F(TextFileTest, EveryLineEndConventionEndsALine) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const std::string longLine(300, 'x');
    const std::string chunkMinusOne(127, 'y');
    // CR LF and LF CR each end one line, while CR CR and LF LF end two. A line end at the very end
    // of the file adds no empty line: "\r\n" gives one line, and an empty file gives none.
    const Case cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb\n", {"a", "b"}},
        {"", {}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"only", {"only"}},
        {longLine + "\r\n" + longLine, {longLine, longLine}},
        // The CR ends the first 128-byte chunk, its LF starts the next.
        {chunkMinusOne + "\r\nz", {chunkMinusOne, "z"}},
        {chunkMinusOne + "\r", {chunkMinusOne}},
        {std::string(128, 'w') + "\r\nv", {std::string(128, 'w'), "v"}},
    };
    // Unbuffered, the line reader's look-ahead is stepped back without the
    // read buffer's help.
    for (std::int32_t readCapacity : {-1, 0, 4}) {
        for (const Case& c : cases) {
            EXPECT_EQ(ReadLines(c.bytes, readCapacity), c.lines)
                << c.bytes.size() << " bytes, read buffer " << readCapacity;
        }
    }
}

// The lines of byte text as the rules give them: CR, LF, CR LF and LF CR
// end a line; text after the last line end is a line of its own.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i++];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (i < text.size() && (text[i] == '\r' || text[i] == '\n') && text[i] != c) {
            ++i;
        }
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// Where the reader's loads of the file end, a line is cut: between a CR
// and its LF, between an LF and its CR, just behind a lone CR, or inside
// the line.
struct Cut {
    char before;
    char after;
};
const Cut kCuts[] = {{'\r', '\n'}, {'\n', '\r'}, {'\r', 'y'}, {'y', 'y'}};

// About 300 KB of lines of every ending, cut at every 4096th byte.
std::string LinesCutEverywhere(Cut cut) {
    const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n"};
    std::string text;
    std::uint32_t seed = 7;
    while (text.size() < 300000) {
        seed = seed * 1103515245u + 12345u;
        text.append((seed >> 16) % 300, static_cast<char>('a' + (seed >> 8) % 26));
        text += ends[(seed >> 4) % 6];
    }
    for (std::size_t at = 4096; at < text.size(); at += 4096) {
        text[at - 1] = cut.before;
        text[at] = cut.after;
    }
    return text;
}

// Where two long lists of lines part, for a message shorter than the lists.
std::size_t FirstDifference(const Lines& a, const Lines& b) {
    const std::size_t common = std::min(a.size(), b.size());
    return std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin();
}

TEST_F(TextFileTest, LinesCutByTheBuffersLoadsAreReadWhole) {
    for (const Cut& cut : kCuts) {
        const std::string text = LinesCutEverywhere(cut);
        const Lines expected = SplitLines(text);
        for (std::int32_t readCapacity : {-1, 0, 4, 4096, 100000}) {
            const Lines lines = ReadLines(text, readCapacity);
            EXPECT_TRUE(lines == expected)
                << "read buffer " << readCapacity << ", cut " << int(cut.before) << " "
                << int(cut.after) << ": first difference at line " << FirstDifference(lines, expected);
        }
        // UTF-16 text behind a mark and one byte more, read from that byte
        // on: every load then ends inside a unit.
        std::string units("\xFF\xFE" "x");
        for (char c : text) {
            units += c;
            units += '\0';
        }
        WriteFileBytes(path, units);
        ComTextFile file(path.c_str());
        ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, FileShareRead));
        ASSERT_EQ(file.Encoding(), TextEncodingUtf16);
        ASSERT_EQ(file.SeekTo(3), 3u);
        const Lines lines = ReadRemainingLines(file);
        EXPECT_TRUE(lines == expected) << "UTF-16, cut " << int(cut.before) << " " << int(cut.after)
                                       << ": first difference at line "
                                       << FirstDifference(lines, expected);
    }
}

TEST_F(TextFileTest, UnitsWithAMarkOfEitherOrderAreReadAsLittleEndianUtf8Lines) {
    const std::string text("a\0\xE9\0\r\0\n\0b\0", 10);
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        WriteFileBytes(path, mark + text);
        ComTextFile file(path.c_str());
        ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, FileShareRead));
        EXPECT_EQ(file.Encoding(), TextEncodingUtf16);
        EXPECT_TRUE(file.HasByteOrderMark());
        EXPECT_EQ(file.GetPosition(), 2u);
        EXPECT_EQ(ReadRemainingLines(file), (Lines{"a\xC3\xA9", "b"}));
    }
}

TEST_F(TextFileTest, AnOddLastByteOfUnitsIsNoCharacter) {
    // The literal is split after \xFE because the following a would be read as another hex digit.
    // Two mark bytes and one unit leave b as half a unit, which is dropped.
    EXPECT_EQ(ReadLines(std::string("\xFF\xFE" "a\0b", 5)), Lines{"a"});
    EXPECT_EQ(ReadLines(std::string("\xFF\xFE" "a\0\r\0x", 7)), Lines{"a"});
}

TEST_F(TextFileTest, WithoutAMarkTheFileStaysBytesFromItsStart) {
    WriteFileBytes(path, "ab\r\ncd");
    ComTextFile file(path.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(file.Encoding(), TextEncodingBytes);
    EXPECT_FALSE(file.HasByteOrderMark());
    EXPECT_EQ(file.GetPosition(), 0u);
}

TEST_F(TextFileTest, ASecondOpenMidFileKeepsThePositionAndTheEncoding) {
    WriteFileBytes(path, "\xFF\xFE" "ab\r\ncd");
    ComTextFile file(path.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    file.SetEncoding(TextEncodingBytes);
    EXPECT_EQ(file.GetPosition(), 2u);
    ComString line;
    ASSERT_TRUE(file.ReadLine(&line));
    EXPECT_EQ(line.Text(), "ab");
    EXPECT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(file.Encoding(), TextEncodingBytes);
    ASSERT_TRUE(file.ReadLine(&line));
    EXPECT_EQ(line.Text(), "cd");
}

TEST_F(TextFileTest, LinesAreWrittenWithCrLfInTheFilesEncoding) {
    ComTextFile file(path.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
    ASSERT_TRUE(file.WriteLine("ab", 2));
    ComString text("cd");
    ASSERT_TRUE(file.WriteStringLine(&text));
    file.SetEncoding(TextEncodingUtf16);
    EXPECT_EQ(file.GetPosition(), 0u);  // a new encoding starts at the start of the text
    EXPECT_EQ(file.SeekToEnd(), 8u);
    ASSERT_TRUE(file.WriteLine("x", 1));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(path), std::string("ab\r\ncd\r\nx\r\0\n\0", 13));
}

TEST_F(TextFileTest, AFailedWriteLeavesNoLineEnd) {
    WriteFileBytes(path, "abc");
    ComTextFile file(path.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_FALSE(file.WriteLine("x", 1));
    EXPECT_FALSE(file.WriteFormattedLine("%d", 5));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(path), "abc");
}

TEST_F(TextFileTest, FormattedLinesOfAnyLengthAreWrittenWhole) {
    for (std::size_t length : {1023u, 1024u, 1025u, 65536u, 65537u, 200000u}) {
        const std::string text(length, 'f');
        ComTextFile file(path.c_str());
        ASSERT_TRUE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
        EXPECT_TRUE(file.WriteFormattedLine("%s", text.c_str())) << length;
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadFileBytes(path), text + "\r\n") << length;
    }
    ComTextFile file(path.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessWrite, CreateAlways, 0));
    EXPECT_TRUE(file.WriteFormattedLine("%d-%s-%04x", 42, "x", 255u));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadFileBytes(path), "42-x-00ff\r\n");
}

TEST_F(TextFileTest, ReadLineIntoCopiesAtMostTheSizeAndZeroSkipsALine) {
    WriteFileBytes(path, "abcde\r\nskip\r\nlast");
    ComTextFile file(path.c_str());
    char buffer[8] = {};
    // The size goes in as the buffer's capacity and comes back as the number of bytes copied. No
    // NUL is counted, so the text is compared by length.
    std::uint32_t size = 3;
    ASSERT_TRUE(file.ReadLineInto(buffer, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // The uncopied "de" is gone with its line. Were it kept, this call would skip it and the next
    // would give "skip" instead of "last".
    size = 0;
    ASSERT_TRUE(file.ReadLineInto(nullptr, &size));
    size = 8;
    ASSERT_TRUE(file.ReadLineInto(buffer, &size));
    EXPECT_EQ(std::string(buffer, size), "last");
    EXPECT_FALSE(file.ReadLineInto(buffer, &size));
}

TEST_F(TextFileTest, ReadLineOfAMissingFileAnswersFalse) {
    ComTextFile file((folder / "missing.txt").c_str());
    ComString line("stale");
    EXPECT_FALSE(file.ReadLine(&line));
    EXPECT_EQ(line.Length(), 0u);
}

TEST_F(TextFileTest, CountLinesToNamesTheLineOfThePosition) {
    WriteFileBytes(path, "one\r\ntwo\r\nthree");
    ComTextFile file(path.c_str());
    EXPECT_EQ(file.CountLinesTo(), 0xFFFFFFFFu);
    EXPECT_EQ(file.SkipLines(1), 0xFFFFFFFFu);
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    struct Case {
        std::int32_t position;
        std::uint32_t line;
    };
    for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{5, 1}, Case{6, 2}, Case{12, 3}}) {
        file.SeekTo(c.position);
        EXPECT_EQ(file.CountLinesTo(), c.line) << c.position;
        EXPECT_EQ(file.GetPosition(), static_cast<std::uint32_t>(c.position));
    }
}

TEST_F(TextFileTest, SkipLinesStandsBehindTheTargetLineOrStaysPut) {
    WriteFileBytes(path, "\xFF\xFE" + std::string("1\0\n\0" "2\0\n\0" "3\0", 10));
    ComTextFile file(path.c_str());
    ASSERT_TRUE(file.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(file.SkipLines(1), 2u);  // the first line counts as the current one
    EXPECT_EQ(file.GetPosition(), 10u);
    ComString line;
    ASSERT_TRUE(file.ReadLine(&line));
    EXPECT_EQ(line.Text(), "3");
    file.SeekTo(2);
    EXPECT_EQ(file.SkipLines(5), 6u);
    EXPECT_EQ(file.GetPosition(), 2u);

    WriteFileBytes(folder / "empty.txt", "");
    ComTextFile empty((folder / "empty.txt").c_str());
    ASSERT_TRUE(empty.OpenFile(FileAccessRead, OpenExisting, 0));
    EXPECT_EQ(empty.CountLinesTo(), 0u);
}

}  // namespace
