#pragma once

#include <string_view>

// Writes a build identifier into an existing module file: the string-table
// entry that GetBuildId and GetBuildIdOfFile read (see sysinfo/BuildId.h)
// gets the marker and the scrambled identifier, or the marker and the
// placeholder when the identifier is the placeholder. The other strings of
// the entry's block, its language and every other resource are kept; a
// module without the block gets one of neutral language.

enum class StampResult {
    Stamped,
    // Empty, too long, not printable ASCII, or scrambled into a text that
    // would read as the placeholder.
    BadIdentifier,
    CannotReadModule,
    CannotWriteModule,
    // Written, but the symbol table that names the debug sections could not
    // be found again.
    SymbolsLost,
    // Written, but the module does not give the identifier back.
    NotReadBack,
};

// Whether identifier can be stamped and read back unchanged.
bool IsStampableIdentifier(std::string_view identifier);

StampResult StampBuildId(const wchar_t* modulePath, std::string_view identifier);

// A line of text for a result, for messages.
const char* DescribeStampResult(StampResult result);
