#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "memory/PooledAllocator.h"

// A build identifier lives in a module's string table under
// kBuildIdStringId: the marker, then either the placeholder (no identifier
// filled in) or the identifier scrambled with ScrambleText.

constexpr char kBuildIdMarker[] = "VidadID:";
constexpr std::uint32_t kBuildIdMarkerLength = sizeof(kBuildIdMarker) - 1;
constexpr char kBuildIdPlaceholder[] = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
constexpr std::uint32_t kBuildIdPlaceholderLength = sizeof(kBuildIdPlaceholder) - 1;

// String IDs are 16 bits: LoadString looks this one up under 34464.
constexpr UINT kBuildIdStringId = 100000;
constexpr WORD kBuildIdStoredId = static_cast<WORD>(kBuildIdStringId & 0xFFFFu);

// The longest string-table entry read; longer ones are cut.
constexpr std::uint32_t kLongestBuildIdString = 16383;

// XORs every character of source with the scramble key (restarting the key
// after its 31 characters) and terminates destination. Source and
// destination may be the same buffer; scrambling twice gives the text back.
// With the project's key, printable ASCII stays within 1 to 127.
void ScrambleText(const char* source, char* destination);

// The same on a counted text.
PooledString ScrambledText(std::string_view text);

// The module's string kBuildIdStringId as LoadStringA gives it; empty when
// the module has none.
PooledString LoadBuildIdString(HMODULE module);

// Whether text, as read after the marker, reads as the placeholder: empty or
// only "x" characters, at most 32 of them.
bool ReadsAsPlaceholder(std::string_view text);

// The string-table entry that carries identifier: the marker and the
// scrambled identifier, or the marker and the placeholder itself.
PooledString BuildIdEntryFor(std::string_view identifier);
