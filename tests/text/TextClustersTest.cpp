#include <gtest/gtest.h>

#include <string>

#include "text/TextClusters.h"

namespace {

// Thai KO KAI, SARA I and MAI EK, in UTF-8 and UTF-16.
const char kThaiClusterUtf8[] = "\xE0\xB8\x81\xE0\xB8\xB4\xE0\xB9\x88";
const wchar_t kThaiClusterUtf16[] = L"\x0E01\x0E34\x0E48";

std::uint32_t NextIn(const std::string& bytes, CharacterEncoding encoding) {
    return NextClusterLength(bytes.data(), static_cast<std::uint32_t>(bytes.size()), encoding);
}

std::uint32_t PreviousIn(const std::string& bytes, CharacterEncoding encoding) {
    return PreviousClusterLength(bytes.data() + bytes.size(), static_cast<std::uint32_t>(bytes.size()),
                                 encoding);
}

std::uint32_t NextIn(const std::wstring& units) {
    return NextClusterLength(units.data(), static_cast<std::uint32_t>(units.size()), EncodingUtf16);
}

std::uint32_t PreviousIn(const std::wstring& units, std::uint32_t available) {
    return PreviousClusterLength(units.data() + units.size(), available, EncodingUtf16);
}

TEST(ClusterLength, MovesOverWholeThaiClustersInUtf16) {
    EXPECT_EQ(NextIn(std::wstring(kThaiClusterUtf16) + L"x"), 3u);
    EXPECT_EQ(NextIn(L"\x0E01\x0E32"), 1u);
    EXPECT_EQ(NextIn(L"a\x0E34"), 1u);
    EXPECT_EQ(NextIn(L""), 0u);
    EXPECT_EQ(NextIn(std::wstring(kThaiClusterUtf16) + L"\x0E33"), 4u);

    EXPECT_EQ(PreviousIn(kThaiClusterUtf16, 3), 3u);
    EXPECT_EQ(PreviousIn(kThaiClusterUtf16, 2), 2u);
    EXPECT_EQ(PreviousIn(L"x\x0E34", 2), 2u);
    EXPECT_EQ(PreviousIn(L"\x0E01\x0E02", 2), 1u);
    EXPECT_EQ(PreviousIn(L"ab", 2), 1u);
    EXPECT_EQ(PreviousIn(L"ab", 0), 0u);
    // A character beyond 0xFFFF is one cluster, with the marks after it.
    EXPECT_EQ(NextIn(L"\xD83D\xDE00" L"a"), 2u);
    EXPECT_EQ(PreviousIn(L"a\xD83D\xDE00", 3), 2u);
    EXPECT_EQ(PreviousIn(L"\xD83D\xDE00\x0E34", 3), 3u);
}

TEST(ClusterLength, MovesOverWholeThaiClustersInUtf8) {
    const std::string cluster = kThaiClusterUtf8;
    EXPECT_EQ(NextIn(cluster + "x", EncodingUtf8), 9u);
    EXPECT_EQ(NextIn("\xE0\xB8\x81\xE0\xB8\xB2", EncodingUtf8), 3u);
    EXPECT_EQ(NextIn("\xC3\xA9x", EncodingUtf8), 2u);
    EXPECT_EQ(NextIn("ab", EncodingUtf8), 1u);
    // A SARA AM joins its base. Only three units are decoded, so one that
    // follows two marks starts the next cluster.
    EXPECT_EQ(NextIn("\xE0\xB8\x81\xE0\xB8\xB3", EncodingUtf8), 6u);
    EXPECT_EQ(NextIn(cluster + "\xE0\xB8\xB3", EncodingUtf8), 9u);
    // A cluster cut by the end of the run, or by a bad sequence, keeps the
    // characters that are there.
    EXPECT_EQ(NextIn(cluster.substr(0, 5), EncodingUtf8), 3u);
    EXPECT_EQ(NextIn("\xE0\xB8\x81\xFF\xB8\xB4", EncodingUtf8), 3u);

    EXPECT_EQ(PreviousIn("x" + cluster, EncodingUtf8), 9u);
    EXPECT_EQ(PreviousIn("x\xE0\xB8\xB4", EncodingUtf8), 4u);
    EXPECT_EQ(PreviousIn("a\xC3\xA9", EncodingUtf8), 2u);
    EXPECT_EQ(PreviousIn("ab", EncodingUtf8), 1u);
    EXPECT_EQ(NextIn("\xF0\x9F\x98\x80" "a", EncodingUtf8), 4u);
    EXPECT_EQ(PreviousIn("a\xF0\x9F\x98\x80", EncodingUtf8), 4u);
    // Only marks and nothing before them: the walk ends at the start.
    EXPECT_EQ(PreviousIn("\xE0\xB8\xB4\xE0\xB9\x88", EncodingUtf8), 6u);
}

TEST(ClusterLength, OtherEncodingsMoveByCharacters) {
    EXPECT_EQ(NextIn("\x82\xA0" "a", 932), 2u);
    EXPECT_EQ(PreviousIn("a\x82\xA0", 932), 2u);
    EXPECT_EQ(NextIn(kThaiClusterUtf8, EncodingAscii), 1u);
    EXPECT_EQ(NextIn("\xE9", 1252), 1u);
}

}  // namespace
