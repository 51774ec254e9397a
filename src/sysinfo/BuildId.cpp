#include "sysinfo/BuildId.h"

#include <cstring>

// The key and the addend are build settings (KP_BUILD_ID_KEY,
// KP_BUILD_ID_ADDEND); whatever stamps identifiers must be built with the
// same ones, which the stamping tool is by linking this file.
#ifndef KP_BUILD_ID_KEY
#error "KP_BUILD_ID_KEY must be defined by the build"
#endif
#ifndef KP_BUILD_ID_ADDEND
#error "KP_BUILD_ID_ADDEND must be defined by the build"
#endif

namespace {

constexpr char kScrambleKey[] = KP_BUILD_ID_KEY;
constexpr std::size_t kScrambleKeyLength = sizeof(kScrambleKey) - 1;
constexpr unsigned kScrambleAddend = KP_BUILD_ID_ADDEND;

static_assert(kScrambleKeyLength == 31, "the scramble key has 31 characters");
static_assert(kScrambleAddend <= 0xFFu, "the scramble addend is one byte");

constexpr unsigned char MaskAt(std::size_t position) {
    return static_cast<unsigned char>(
        (static_cast<unsigned char>(kScrambleKey[position % kScrambleKeyLength]) +
         kScrambleAddend) &
        0xFFu);
}

// A mask between 1 and 31 keeps bits 5 to 7 of a character: printable ASCII
// (0x20 to 0x7E) then never turns into 0, which would end the text, nor into
// a byte above 127, which the code-page conversion of LoadStringA could
// change.
constexpr bool MasksKeepPrintableAscii() {
    for (std::size_t position = 0; position < kScrambleKeyLength; ++position) {
        if (MaskAt(position) < 1 || MaskAt(position) > 31) {
            return false;
        }
    }
    return true;
}

static_assert(MasksKeepPrintableAscii(),
              "each key character plus the addend must be between 1 and 31 (mod 256)");

char ScrambledAt(char character, std::size_t position) {
    return static_cast<char>(static_cast<unsigned char>(character) ^ MaskAt(position));
}

}  // namespace

void ScrambleText(const char* source, char* destination) {
    std::size_t position = 0;
    for (; source[position] != '\0'; ++position) {
        destination[position] = ScrambledAt(source[position], position);
    }
    destination[position] = '\0';
}

PooledString ScrambledText(std::string_view text) {
    PooledString scrambled(text);
    for (std::size_t position = 0; position < scrambled.size(); ++position) {
        scrambled[position] = ScrambledAt(scrambled[position], position);
    }
    return scrambled;
}

PooledString LoadBuildIdString(HMODULE module) {
    PooledString text(kLongestBuildIdString + 1, '\0');
    const int loaded =
        LoadStringA(module, kBuildIdStringId, text.data(), static_cast<int>(text.size()));
    text.resize(loaded > 0 ? static_cast<std::size_t>(loaded) : 0);
    return text;
}

bool ReadsAsPlaceholder(std::string_view text) {
    return text.size() <= kBuildIdPlaceholderLength &&
           text.find_first_not_of('x') == std::string_view::npos;
}

PooledString BuildIdEntryFor(std::string_view identifier) {
    PooledString entry(kBuildIdMarker);
    if (identifier == kBuildIdPlaceholder) {
        entry += identifier;
    } else {
        entry += ScrambledText(identifier);
    }
    return entry;
}
