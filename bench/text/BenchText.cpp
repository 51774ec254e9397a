// Times ConvertText between UTF-8 and UTF-16 against the system's own
// CP_UTF8 conversion, on 64 KB of pure ASCII, of Latin-1-heavy text and of
// CJK text. Prints the median time per call and the ratio ours/system.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "text/TextConversion.h"

namespace {

constexpr std::size_t kTextBytes = 64 * 1024;
constexpr int kSamples = 31;
// Each sample runs long enough to dwarf the timer's resolution.
constexpr double kSampleSeconds = 0.004;

// Whole UTF-8 pieces repeated up to just under kTextBytes.
std::string BuildText(const std::vector<std::string>& pieces)
{
    // The loop cycles through the pieces and stops before the first that would not fit, so no
    // multi-byte sequence is ever cut. The ASCII pieces of 45, 42 and 11 bytes fit 668 times, then
    // the first once more: 65509 bytes. The list must hold at least one non-empty piece, or the
    // loop has no end.
    std::string text;
    for (std::size_t index = 0;; ++index) {
        const std::string& piece = pieces[index % pieces.size()];
        if (text.size() + piece.size() > kTextBytes) {
            return text;
        }
        text += piece;
    }
}

// One direction of conversion with both sides behind the same signature. count and room are in
// units of their own encoding: bytes for UTF-8, 16-bit units for UTF-16.
struct Conversion {
    const char* name;
    std::uint32_t outputUnitBytes;
    // Runs one conversion and answers the units produced.
    std::uint32_t (*ours)(const void* source, std::uint32_t count, void* destination,
                          std::uint32_t room);
    std::uint32_t (*system)(const void* source, std::uint32_t count, void* destination,
                            std::uint32_t room);
};

std::uint32_t OursToUtf16(const void* source, std::uint32_t count, void* destination,
                          std::uint32_t room)
{
    // room goes in as the capacity and is read back as the number of units written; it is a
    // by-value parameter, so the caller's figure stays as it was.
    ConvertText(source, count, EncodingUtf8, destination, &room, EncodingUtf16);
    return room;
}

std::uint32_t SystemToUtf16(const void* source, std::uint32_t count, void* destination,
                            std::uint32_t room)
{
    // With an explicit count no terminator is expected or written. A failed call answers 0, which
    // Compare then sees as a differing length.
    return MultiByteToWideChar(CP_UTF8, 0, static_cast<const char*>(source), count,
                               static_cast<wchar_t*>(destination), room);
}

std::uint32_t OursToUtf8(const void* source, std::uint32_t count, void* destination,
                         std::uint32_t room)
{
    ConvertText(source, count, EncodingUtf16, destination, &room, EncodingUtf8);
    return room;
}

std::uint32_t SystemToUtf8(const void* source, std::uint32_t count, void* destination,
                           std::uint32_t room)
{
    // The last two arguments must be null for CP_UTF8, or the call fails.
    return WideCharToMultiByte(CP_UTF8, 0, static_cast<const wchar_t*>(source), count,
                               static_cast<char*>(destination), room, nullptr, nullptr);
}

using Converter = std::uint32_t (*)(const void*, std::uint32_t, void*, std::uint32_t);

// Only borrows the source, which has to outlive every call made with it.
struct Input {
    const void* source;
    std::uint32_t count;
    std::uint32_t room;
};

int CallsPerSample(Converter convert, const Input& input, void* destination)
{
    const double start = NowSeconds();
    int calls = 0;
    // Counts calls for a quarter of the sample time, 1 ms, and scales up: at 50 us a call that is
    // about 20 calls, so 80 per sample. The lower limit of 1 keeps SampleSeconds from dividing by
    // zero.
    while (NowSeconds() - start < kSampleSeconds / 4) {
        convert(input.source, input.count, destination, input.room);
        ++calls;
    }
    return std::max(1, calls * 4);
}

double SampleSeconds(Converter convert, const Input& input, void* destination, int calls)
{
    // The clock is read only outside the loop, so its own cost is shared by all calls.
    const double start = NowSeconds();
    for (int call = 0; call < calls; ++call) {
        convert(input.source, input.count, destination, input.room);
    }
    return (NowSeconds() - start) / calls;
}

// Ours and the system alternate sample by sample, so that both see the same
// state of the machine.
void Compare(const char* textName, const Conversion& conversion, const Input& input)
{
    // Two bytes per unit cover UTF-16 output and more than cover UTF-8: a room of 65509 gives
    // 131034 bytes with the spare 16.
    std::vector<char> oursOut(input.room * 2 + 16);
    std::vector<char> systemOut(input.room * 2 + 16);
    const std::uint32_t oursUnits =
        conversion.ours(input.source, input.count, oursOut.data(), input.room);
    const std::uint32_t systemUnits =
        conversion.system(input.source, input.count, systemOut.data(), input.room);
    // The bytes are compared only when the lengths agree; outputUnitBytes turns the unit count
    // into a byte count.
    const bool same = oursUnits == systemUnits &&
                      std::equal(oursOut.begin(), oursOut.begin() + oursUnits * conversion.outputUnitBytes,
                                 systemOut.begin());

    // Each side gets its own number of calls, so a sample lasts about equally long on both however
    // their speeds differ.
    const int oursCalls = CallsPerSample(conversion.ours, input, oursOut.data());
    const int systemCalls = CallsPerSample(conversion.system, input, systemOut.data());
    std::vector<double> ours;
    std::vector<double> system;
    for (int sample = 0; sample < kSamples; ++sample) {
        ours.push_back(SampleSeconds(conversion.ours, input, oursOut.data(), oursCalls));
        system.push_back(SampleSeconds(conversion.system, input, systemOut.data(), systemCalls));
    }
    const double oursMedian = Median(ours);
    const double systemMedian = Median(system);
    std::printf("%-12s %-14s ours %9.2f us  system %9.2f us  ours/system %5.3f%s\n", textName,
                conversion.name, oursMedian * 1e6, systemMedian * 1e6, oursMedian / systemMedian,
                same ? "" : "  OUTPUT DIFFERS");
}

}  // namespace

int main()
{
    struct Text {
        const char* name;
        std::string utf8;
    };
    // The texts are spelled as UTF-8 bytes. Some literals are split, as before the e after \x9F,
    // because a hex escape would swallow a following letter that is also a hex digit.
    const Text texts[] = {
        {"ascii", BuildText({"The quick brown fox jumps over the lazy dog. ",
                             "Pack my box with five dozen liquor jugs!\r\n", "0123456789 "})},
        {"latin-1", BuildText({"D\xC3\xA9j\xC3\xA0 vu \xC3\xA0 l'\xC3\xA9t\xC3\xA9, ",
                               "\xC3\xA7\xC3\xA0 et l\xC3\xA0-bas; ",
                               "Gr\xC3\xB6\xC3\x9F" "e \xC3\xBC" "ber \xC3\x84rger, ",
                               "\xC3\xA6\xC3\xB8\xC3\xA5 \xC3\x86\xC3\x98\xC3\x85 ",
                               "\xC3\xB1\xC3\xA1\xC3\xAD\xC3\xB3\xC3\xBA\xC2\xBF\xC2\xA1 "})},
        {"cjk", BuildText({"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87"
                           "\xE7\xAB\xA0\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82",
                           "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xEF\xBC\x8C",
                           "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 ", "(2024) "})},
    };
    const Conversion toUtf16 = {"utf8->utf16", 2, OursToUtf16, SystemToUtf16};
    const Conversion toUtf8 = {"utf16->utf8", 1, OursToUtf8, SystemToUtf8};

    for (const Text& text : texts) {
        const std::uint32_t bytes = static_cast<std::uint32_t>(text.utf8.size());
        // One unit per byte is always enough: sequences of one to three bytes become one UTF-16
        // unit, and four bytes become two.
        std::vector<wchar_t> units(bytes);
        // The system's converter prepares the UTF-16 input, so the second test does not depend on
        // our own first result.
        const std::uint32_t unitCount =
            SystemToUtf16(text.utf8.data(), bytes, units.data(), bytes);
        Compare(text.name, toUtf16, {text.utf8.data(), bytes, bytes});
        // Converting back needs no more than the original byte count, so bytes serves as the room
        // here too.
        Compare(text.name, toUtf8, {units.data(), unitCount, bytes});
    }
    return 0;
}
