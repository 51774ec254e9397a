/*
 * Tests a UTF-16 unit against fixed ranges with both ends included, so 0x0E7F is Thai and 0x0E80
 * is not.
 */
#include "text/CharacterClass.h"

namespace {

bool InRange(wchar_t unit, wchar_t first, wchar_t last)
{
    return unit >= first && unit <= last;
}

}  // namespace

bool IsCjkUnit(wchar_t unit)
{
    return InRange(unit, 0x2E80, 0xE000) || InRange(unit, 0xF900, 0xFAFF) ||
           InRange(unit, 0xFE30, 0xFE4F) || InRange(unit, 0xFF10, 0xFFEE);
}

bool IsThaiUnit(wchar_t unit)
{
    return InRange(unit, 0x0E00, 0x0E7F);
}
