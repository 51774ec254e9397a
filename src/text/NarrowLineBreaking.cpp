#include "text/NarrowLineBreaking.h"

#include <windows.h>

#include <cstring>

#include "memory/PooledAllocator.h"
#include "text/LineBreakLists.h"
#include "text/UnitSet.h"

namespace {

constexpr char kSingleByteNoLineStart[] = ",.:;?!)]}";
constexpr char kSingleByteNoLineEnd[] = "($";
constexpr std::uint32_t kLastSingleByte = 0xFF;
// The largest lead byte times 256 plus the largest trail byte.
constexpr std::uint32_t kLastDoubleByteValue = 0xFFFF;

struct NarrowBreakSets {
    UnitSet noLineStart;
    UnitSet noLineEnd;
};

// The two-byte forms of the list's units in the code page. Units that the
// code page holds in one byte (the half-width forms of 932) or cannot hold
// at all have none and are left out.
UnitSet DoubleByteForms(const UnitList& list, int codePage) {
    UnitSet forms;
    for (const wchar_t unit : list) {
        char bytes[2];
        BOOL usedDefault = FALSE;
        const int length = WideCharToMultiByte(static_cast<UINT>(codePage), 0, &unit, 1, bytes,
                                               sizeof bytes, nullptr, &usedDefault);
        if (length == 2 && !usedDefault) {
            const unsigned lead = static_cast<unsigned char>(bytes[0]);
            const unsigned trail = static_cast<unsigned char>(bytes[1]);
            forms.insert(static_cast<std::uint16_t>(lead << 8 | trail));
        }
    }
    return forms;
}

// The sets of a double-byte code page with lists, or null for another.
const NarrowBreakSets* SetsFor(int codePage) {
    const CodePageBreakLists* lists = FindCodePageBreakLists(codePage);
    if (lists == nullptr) {
        return nullptr;
    }
    static PooledMap<int, NarrowBreakSets> built;
    auto found = built.find(codePage);
    if (found == built.end()) {
        found = built
                    .emplace(codePage, NarrowBreakSets{DoubleByteForms(lists->noLineStart, codePage),
                                                       DoubleByteForms(lists->noLineEnd, codePage)})
                    .first;
    }
    return &found->second;
}

bool InSingleByteList(std::uint32_t character, const char* list) {
    return character != 0 && std::strchr(list, static_cast<int>(character)) != nullptr;
}

bool Refused(std::uint32_t character, int codePage, const char* singleByteList,
             UnitSet NarrowBreakSets::*kind) {
    if (character <= kLastSingleByte) {
        return InSingleByteList(character, singleByteList);
    }
    const NarrowBreakSets* sets = SetsFor(codePage);
    return sets != nullptr && character <= kLastDoubleByteValue &&
           (sets->*kind).count(static_cast<std::uint16_t>(character)) != 0;
}

}  // namespace

bool CanBeginLineNarrow(std::uint32_t character, int codePage) {
    return !Refused(character, codePage, kSingleByteNoLineStart, &NarrowBreakSets::noLineStart);
}

bool CanEndLineNarrow(std::uint32_t character, int codePage) {
    return !Refused(character, codePage, kSingleByteNoLineEnd, &NarrowBreakSets::noLineEnd);
}
