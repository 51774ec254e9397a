/*
 * Sorts Thai units into classes and uses them to measure clusters and to code pairs of neighbours.
 * The range table is expanded once into a map from unit to class, and a separate set holds the
 * combining marks; both are function-local statics filled on first use. ThaiClusterLength asks the
 * set and ThaiPairCode asks the map, so a change to a mark has to be made in both tables.
 */
#include "text/ThaiText.h"

#include "memory/PooledAllocator.h"
#include "text/UnitSet.h"

namespace {

constexpr wchar_t kSaraAm = 0x0E33;

struct ThaiClassRange {
    wchar_t first;
    wchar_t last;
    int thaiClass;
};

// The ranges do not overlap, so their order is free; if two did, the later one would win in
// BuildThaiClasses. 0E3B to 0E3E are in no range and get class 0.
constexpr ThaiClassRange kThaiClassRanges[] = {
    {0x0E01, 0x0E23, 1},  {0x0E25, 0x0E25, 1},  {0x0E27, 0x0E2E, 1},  {0x0E40, 0x0E44, 2},
    {0x0E30, 0x0E30, 3},  {0x0E32, 0x0E33, 3},  {0x0E45, 0x0E45, 4},  {0x0E24, 0x0E24, 5},
    {0x0E26, 0x0E26, 5},  {0x0E38, 0x0E38, 6},  {0x0E39, 0x0E39, 7},  {0x0E3A, 0x0E3A, 8},
    {0x0E48, 0x0E4B, 9},  {0x0E4C, 0x0E4D, 10}, {0x0E47, 0x0E47, 11}, {0x0E4E, 0x0E4E, 12},
    {0x0E34, 0x0E34, 13}, {0x0E31, 0x0E31, 14}, {0x0E36, 0x0E36, 14}, {0x0E35, 0x0E35, 15},
    {0x0E37, 0x0E37, 15}, {0x0E50, 0x0E59, 16}, {0x0E2F, 0x0E2F, 17}, {0x0E3F, 0x0E3F, 17},
    {0x0E46, 0x0E46, 17}, {0x0E4F, 0x0E4F, 17}, {0x0E5A, 0x0E5B, 17},
};

// These are exactly the units of classes 6 to 15. SARA AM has class 3 and is not among them.
const wchar_t kThaiCombiningUnits[] = {
    0x0E31, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E38, 0x0E39, 0x0E3A,
    0x0E47, 0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C, 0x0E4D, 0x0E4E,
};

using ThaiClassMap = PooledUnorderedMap<std::uint16_t, int>;

ThaiClassMap BuildThaiClasses() {
    ThaiClassMap classes;
    for (const ThaiClassRange& range : kThaiClassRanges) {
        for (wchar_t unit = range.first; unit <= range.last; ++unit) {
            classes[unit] = range.thaiClass;
        }
    }
    return classes;
}

const ThaiClassMap& ThaiClasses() {
    static const ThaiClassMap classes = BuildThaiClasses();
    return classes;
}

const UnitSet& ThaiCombining() {
    static const UnitSet set(std::begin(kThaiCombiningUnits), std::end(kThaiCombiningUnits));
    return set;
}

bool IsBetween(int value, int first, int last) {
    return value >= first && value <= last;
}

// Above vowels of the classes 13 to 15.
bool IsAboveVowelClass(int thaiClass) {
    return IsBetween(thaiClass, 13, 15);
}

}  // namespace

int ThaiClassOf(wchar_t unit) {
    const ThaiClassMap& classes = ThaiClasses();
    const auto found = classes.find(static_cast<std::uint16_t>(unit));
    return found == classes.end() ? 0 : found->second;
}

bool IsThaiCombining(wchar_t unit) {
    return ThaiCombining().count(static_cast<std::uint16_t>(unit)) != 0;
}

std::uint32_t ThaiClusterLength(const wchar_t* text, std::uint32_t count) {
    if (count <= 1) {
        return count;
    }
    // Each further unit belongs to the cluster while it is a combining mark;
    // a SARA AM ends the cluster it joins, and the cluster holds at most
    // the base and two marks before it.
    std::uint32_t length = 1;
    for (; length < count; ++length) {
        if (text[length] == kSaraAm) {
            return length + 1;
        }
        // Comes after the SARA AM test, so that a base with two marks can still take a SARA AM as
        // its fourth unit, while a third mark at index 3 is left out.
        if (length == 3 || !IsThaiCombining(text[length])) {
            return length;
        }
    }
    return length;
}

// The class of a picks the branch, then b decides, and c matters only for class 9 before class 1:
// 0E48 before 0E01 gives 2 if c is 0E33, otherwise 3.
int ThaiPairCode(wchar_t a, wchar_t b, wchar_t c) {
    const int first = ThaiClassOf(a);
    const int second = ThaiClassOf(b);
    if (IsBetween(first, 0, 5) || first == 16 || first == 17) {
        return a == kSaraAm && second != 1 && second != 9 ? 0 : 4;
    }
    if (IsBetween(first, 6, 8)) {
        return second == 1 ? 5 : 0;
    }
    if (first == 9) {
        if (IsAboveVowelClass(second)) {
            return 2;
        }
        if (second == 1) {
            return c == kSaraAm ? 2 : 3;
        }
        return second == 6 || second == 7 ? 3 : 0;
    }
    if (first == 10 || first == 11) {
        if (second == 1 || second == 6 || second == 7) {
            return 3;
        }
        return IsAboveVowelClass(second) ? 2 : 0;
    }
    // Only classes 12 to 15 get this far.
    return second == 1 ? 3 : 0;
}
