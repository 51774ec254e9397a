#pragma once

// Script classes of single UTF-16 units.

// CJK ideographs, kana, Hangul, compatibility and full-width forms.
bool IsCjkUnit(wchar_t unit);

// The Thai block.
bool IsThaiUnit(wchar_t unit);
