#include "BuildIdStamp.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>

#include "CoffSymbols.h"
#include "memory/PooledAllocator.h"
#include "string/ComString.h"
#include "string/StringConversion.h"
#include "sysinfo/BuildId.h"
#include "sysinfo/ModuleVersionInfo.h"

namespace {

// A string table is stored in blocks of 16 counted UTF-16 strings; block n
// (from 1) holds IDs 16(n - 1) to 16(n - 1) + 15.
constexpr std::size_t kStringsPerBlock = 16;
// Block numbers start at 1 and slots at 0: an ID of 100 would give block 100 / 16 + 1 = 7 and slot
// 100 % 16 = 4.
constexpr WORD kBuildIdBlock = kBuildIdStoredId / kStringsPerBlock + 1;
constexpr std::size_t kBuildIdSlot = kBuildIdStoredId % kStringsPerBlock;
constexpr WORD kNeutralLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

using StringBlock = std::array<PooledWideString, kStringsPerBlock>;

// Keeps the language with the strings, so that each block is written back under the language it
// came from.
struct BlockInLanguage {
    WORD language;
    StringBlock strings;
};

using Blocks = PooledVector<BlockInLanguage>;

LPCWSTR BuildIdBlockName() {
    return MAKEINTRESOURCEW(kBuildIdBlock);
}

// Reads the counted strings of a block; strings past the end of the data
// stay empty.
StringBlock ParseBlock(const WCHAR* data, std::size_t units) {
    StringBlock strings;
    std::size_t position = 0;
    for (PooledWideString& text : strings) {
        if (position >= units) {
            break;
        }
        // A count that runs past the data is cut to what is left: with 3 units in all and a first
        // count of 5, min(5, 3 - 0 - 1) takes 2 units.
        const std::size_t length = std::min<std::size_t>(data[position], units - position - 1);
        text.assign(data + position + 1, length);
        // Moves past the count and its characters; an empty string still takes one unit.
        position += 1 + length;
    }
    return strings;
}

// The reverse of ParseBlock: an empty string is written as a lone zero count, so the later strings
// keep their slots and a block of empty strings is 16 units long.
PooledVector<WCHAR> SerializeBlock(const StringBlock& strings) {
    PooledVector<WCHAR> data;
    for (const PooledWideString& text : strings) {
        data.push_back(static_cast<WCHAR>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    return data;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<PooledVector<WORD>*>(languages)->push_back(language);
    // TRUE keeps the enumeration going to the next language.
    return TRUE;
}

bool ReadBlock(HMODULE module, WORD language, StringBlock* strings) {
    const HRSRC resource = FindResourceExW(module, MAKEINTRESOURCEW(6), BuildIdBlockName(), language);
    const HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    // A failure in any of the three lookups arrives here as a null pointer.
    if (data == nullptr) {
        return false;
    }
    *strings = ParseBlock(static_cast<const WCHAR*>(data),
                          SizeofResource(module, resource) / sizeof(WCHAR));
    return true;
}

// The block that holds the build identifier, in every language the module
// has it in; one empty block of neutral language when it has none.
bool ReadBuildIdBlocks(const wchar_t* modulePath, Blocks* blocks) {
    // Mapped as data, so none of the module's code runs.
    const HMODULE module = LoadLibraryExW(modulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        return false;
    }
    PooledVector<WORD> languages;
    // The result is not checked: a module without the block simply leaves the list empty, which is
    // handled below.
    EnumResourceLanguagesW(module, MAKEINTRESOURCEW(6), BuildIdBlockName(), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    bool read = true;
    for (WORD language : languages) {
        BlockInLanguage block{language, {}};
        // After one failed read the rest are skipped and the whole result is false, so the caller
        // never writes back a block that was not read.
        read = read && ReadBlock(module, language, &block.strings);
        blocks->push_back(block);
    }
    // Freed before the caller rewrites the file, which cannot be replaced while it is mapped. The
    // blocks hold copies of the strings and outlive the mapping.
    FreeLibrary(module);
    if (blocks->empty()) {
        blocks->push_back(BlockInLanguage{kNeutralLanguage, {}});
    }
    return read;
}

bool WriteBlocks(const wchar_t* modulePath, const Blocks& blocks) {
    // FALSE keeps the resources that are not updated here.
    const HANDLE update = BeginUpdateResourceW(modulePath, FALSE);
    if (update == nullptr) {
        return false;
    }
    bool updated = true;
    for (const BlockInLanguage& block : blocks) {
        // UpdateResourceW replaces a block as a whole, so the data must carry all 16 strings and
        // not just the new one.
        PooledVector<WCHAR> data = SerializeBlock(block.strings);
        updated = updated && UpdateResourceW(update, MAKEINTRESOURCEW(6), BuildIdBlockName(),
                                             block.language, data.data(),
                                             static_cast<DWORD>(data.size() * sizeof(WCHAR)));
    }
    const BOOL discard = updated ? FALSE : TRUE;
    // EndUpdateResourceW comes first in the condition so that it runs after a failed update too,
    // discarding the changes and closing the handle.
    return EndUpdateResourceW(update, discard) && updated;
}

PooledWideString WideAscii(std::string_view text) {
    return PooledWideString(text.begin(), text.end());
}

bool ReadsBack(const wchar_t* modulePath, std::string_view identifier) {
    ComString path;
    StringFromText(modulePath, static_cast<std::uint32_t>(std::wcslen(modulePath)), EncodingUtf16,
                   path);
    ComString fromFile;
    if (!ModuleVersionInfo::GetBuildIdOfFile(&path, &fromFile)) {
        return false;
    }
    const HMODULE module = LoadLibraryExW(modulePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        return false;
    }
    ComString fromModule;
    const bool read = ModuleVersionInfo(module).GetBuildId(&fromModule);
    FreeLibrary(module);
    return read && fromFile.Text() == identifier && fromModule.Text() == identifier;
}

}  // namespace

bool IsStampableIdentifier(std::string_view identifier) {
    if (identifier.empty() || identifier.size() > kLongestBuildIdString - kBuildIdMarkerLength) {
        return false;
    }
    for (char character : identifier) {
        // Bytes from 0x80 up are refused whether char is signed or not: they are either negative
        // and below 0x20, or above 0x7E.
        if (character < 0x20 || character > 0x7E) {
            return false;
        }
    }
    const PooledString entry = BuildIdEntryFor(identifier);
    // The placeholder itself is allowed. Another identifier is refused when its scrambled form,
    // taken after the marker, would be read as the placeholder.
    return identifier == kBuildIdPlaceholder ||
           !ReadsAsPlaceholder(std::string_view(entry).substr(kBuildIdMarkerLength));
}

StampResult StampBuildId(const wchar_t* modulePath, std::string_view identifier) {
    if (!IsStampableIdentifier(identifier)) {
        return StampResult::BadIdentifier;
    }
    Blocks blocks;
    if (!ReadBuildIdBlocks(modulePath, &blocks)) {
        return StampResult::CannotReadModule;
    }
    const PooledWideString entry = WideAscii(BuildIdEntryFor(identifier));
    for (BlockInLanguage& block : blocks) {
        // Only this slot changes; the 15 neighbouring strings go back as they were read.
        block.strings[kBuildIdSlot] = entry;
    }
    // Must come before WriteBlocks, because the snapshot needs the table and section positions
    // from before the rewrite.
    const CoffSymbols symbols(modulePath);
    if (!WriteBlocks(modulePath, blocks)) {
        return StampResult::CannotWriteModule;
    }
    // Runs before the read-back, so a lost symbol table is reported even if the identifier could
    // be read.
    if (!symbols.RestorePointer(modulePath)) {
        return StampResult::SymbolsLost;
    }
    return ReadsBack(modulePath, identifier) ? StampResult::Stamped : StampResult::NotReadBack;
}

const char* DescribeStampResult(StampResult result) {
    switch (result) {
        case StampResult::Stamped:
            return "stamped";
        case StampResult::BadIdentifier:
            return "the identifier must be 1 to 16375 printable ASCII characters that do not "
                   "scramble into a run of 'x'";
        case StampResult::CannotReadModule:
            return "the module cannot be read";
        case StampResult::CannotWriteModule:
            return "the module's resources cannot be written";
        case StampResult::SymbolsLost:
            return "the module's symbol table was lost in the rewrite";
        case StampResult::NotReadBack:
            return "the module does not give the identifier back";
    }
    // Reached only for a value outside the enumeration.
    return "unknown result";
}
