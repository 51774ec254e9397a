#include "text/LineBreaking.h"

#include "text/CharacterClass.h"
#include "text/LineBreakLists.h"
#include "text/UnitSet.h"

namespace {

// Thai MAIYAMOK: a break always follows it.
constexpr wchar_t kMaiyamok = 0x0E46;

// Units up to the space allow a break after them, except these two, which
// force one.
constexpr wchar_t kLastControlBreakAfter = 0x0020;
constexpr wchar_t kLineFeed = 0x000A;
constexpr wchar_t kCarriageReturn = 0x000D;

const wchar_t kMandatoryBreakUnits[] = {0x000A, 0x000D, 0x0085, 0x2028, 0x2029};

const wchar_t kBreakAfterUnits[] = {
    0x0082, 0x0020, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007,
    0x2008, 0x2009, 0x200A, 0x200B, 0x3000, 0x002D, 0x2010, 0x2012,
    0x2013, 0x2014, 0x2015, 0x203E, 0x301C, 0xFE31, 0xFE32, 0xFE58,
};

void AddUnits(UnitSet& set, const UnitList& list) {
    set.insert(list.begin(), list.end());
}

template <std::size_t Count>
UnitSet SetOf(const wchar_t (&units)[Count]) {
    return UnitSet(units, units + Count);
}

// The 7-bit list and every East Asian code page's list of one kind.
UnitSet UnionOfLists(const UnitList& sevenBit, UnitList CodePageBreakLists::*kind) {
    UnitSet set;
    AddUnits(set, sevenBit);
    for (const CodePageBreakLists& lists : kEastAsianBreakLists) {
        AddUnits(set, lists.*kind);
    }
    return set;
}

const UnitSet& NoLineStart() {
    static const UnitSet set = UnionOfLists(kSevenBitNoLineStart, &CodePageBreakLists::noLineStart);
    return set;
}

const UnitSet& NoLineEnd() {
    static const UnitSet set = UnionOfLists(kSevenBitNoLineEnd, &CodePageBreakLists::noLineEnd);
    return set;
}

const UnitSet& MandatoryBreaks() {
    static const UnitSet set = SetOf(kMandatoryBreakUnits);
    return set;
}

const UnitSet& BreakAfterUnits() {
    static const UnitSet set = SetOf(kBreakAfterUnits);
    return set;
}

bool Contains(const UnitSet& set, wchar_t unit) {
    return set.count(static_cast<std::uint16_t>(unit)) != 0;
}

// What the segment rules ask of one unit.
struct BreakProperties {
    bool canBegin;
    bool canEnd;
    bool mandatory;
    bool breakAfter;
    bool cjk;

    explicit BreakProperties(wchar_t unit)
        : canBegin(CanBeginLine(unit)),
          canEnd(CanEndLine(unit)),
          mandatory(IsMandatoryBreak(unit)),
          breakAfter(IsBreakAfter(unit)),
          cjk(IsCjkUnit(unit)) {}
};

// Whether the unit after previous stays in its segment.
bool Joins(const BreakProperties& previous, const BreakProperties& next) {
    if (next.mandatory) {
        return false;
    }
    if (!next.canBegin || !previous.canEnd) {
        return true;
    }
    if (previous.cjk || next.cjk) {
        return false;
    }
    return !(previous.breakAfter && !next.breakAfter);
}

}  // namespace

bool CanBeginLine(wchar_t unit) {
    return !Contains(NoLineStart(), unit);
}

bool CanEndLine(wchar_t unit) {
    return !Contains(NoLineEnd(), unit);
}

bool IsMandatoryBreak(wchar_t unit) {
    return Contains(MandatoryBreaks(), unit);
}

bool IsBreakAfter(wchar_t unit) {
    if (unit <= kLastControlBreakAfter && unit != kLineFeed && unit != kCarriageReturn) {
        return true;
    }
    return Contains(BreakAfterUnits(), unit);
}

std::uint32_t NextSegmentLength(const wchar_t* text, std::uint32_t count) {
    if (count == 0) {
        return 0;
    }
    // A mandatory break at the start is a segment of its own.
    if (IsMandatoryBreak(text[0])) {
        return 1;
    }
    std::uint32_t length = 1;
    BreakProperties previous(text[0]);
    for (; length < count && text[length - 1] != kMaiyamok; ++length) {
        const BreakProperties next(text[length]);
        if (!Joins(previous, next)) {
            break;
        }
        previous = next;
    }
    return length;
}
