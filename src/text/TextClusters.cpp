#include "text/TextClusters.h"

#include <algorithm>

#include "text/CharacterClass.h"
#include "text/CharacterUnits.h"
#include "text/TextConversion.h"
#include "text/ThaiText.h"

namespace {

// A Thai cluster has at most three units before its SARA AM is looked at.
constexpr std::uint32_t kDecodedThaiUnits = 3;
// The longest UTF-8 sequence; three of them give the units above.
constexpr std::uint32_t kLongestUtf8Sequence = 6;

constexpr unsigned char kLastSevenBitValue = 0x7F;

std::uint32_t NextUtf8Cluster(const unsigned char* bytes, std::uint32_t available) {
    if (bytes[0] <= kLastSevenBitValue) {
        return 1;
    }
    wchar_t units[kDecodedThaiUnits];
    std::uint32_t decoded = kDecodedThaiUnits;
    const std::uint32_t source = std::min(available, kDecodedThaiUnits * kLongestUtf8Sequence);
    ConvertText(bytes, source, EncodingUtf8, units, &decoded, EncodingUtf16);
    // When the first sequence does not decode, the step falls back to the length its leading bytes
    // announce.
    if (decoded == 0 || !IsThaiUnit(units[0])) {
        return CharLengthAt(bytes, available, EncodingUtf8);
    }
    // A Thai character is one UTF-16 unit and three UTF-8 bytes, so the unit count serves as a
    // character count: a cluster of 2 gives 6 bytes.
    return UnitsForChars(bytes, ThaiClusterLength(units, decoded), EncodingUtf8);
}

// Steps back over whole characters while each one is a Thai combining mark;
// the character they attach to is included.
std::uint32_t PreviousUtf8Cluster(const unsigned char* end, std::uint32_t available) {
    if (end[-1] <= kLastSevenBitValue) {
        return 1;
    }
    std::uint32_t stepped = 0;
    for (;;) {
        std::uint32_t length = CharLengthBefore(end - stepped, available - stepped, EncodingUtf8);
        stepped += length;
        const wchar_t unit = DecodeCharAt(end - stepped, &length, EncodingUtf8);
        // A consonant with one mark steps 3 bytes, then 3 more, and returns 6; a mark at the start
        // of the run stops there with nothing left to attach to.
        if (!IsThaiCombining(unit) || stepped >= available) {
            return stepped;
        }
    }
}

// Steps back over the Thai combining marks before end and then over the
// character they attach to, a surrogate pair whole.
std::uint32_t PreviousUtf16Cluster(const wchar_t* end, std::uint32_t available) {
    if (end[-1] <= kLastSevenBitValue) {
        return 1;
    }
    std::uint32_t marks = 0;
    while (marks + 1 < available && IsThaiCombining(end[-1 - static_cast<std::ptrdiff_t>(marks)])) {
        ++marks;
    }
    return marks + CharLengthBefore(end - marks, available - marks, EncodingUtf16);
}

}  // namespace

std::uint32_t NextClusterLength(const void* text, std::uint32_t available,
                                CharacterEncoding encoding) {
    if (available == 0) {
        return 0;
    }
    if (encoding == EncodingUtf8) {
        return NextUtf8Cluster(static_cast<const unsigned char*>(text), available);
    }
    if (encoding == EncodingUtf16) {
        const wchar_t* units = static_cast<const wchar_t*>(text);
        return IsThaiUnit(units[0]) ? ThaiClusterLength(units, available)
                                    : CharLengthAt(units, available, EncodingUtf16);
    }
    return CharLengthAt(text, available, encoding);
}

std::uint32_t PreviousClusterLength(const void* end, std::uint32_t available,
                                    CharacterEncoding encoding) {
    if (available == 0) {
        return 0;
    }
    if (encoding == EncodingUtf8) {
        return PreviousUtf8Cluster(static_cast<const unsigned char*>(end), available);
    }
    if (encoding == EncodingUtf16) {
        return PreviousUtf16Cluster(static_cast<const wchar_t*>(end), available);
    }
    return CharLengthBefore(end, available, encoding);
}
