// Stands in for the system's character-name library in the character-name
// tests: a few fixed names, among them one with a unit above 0xFF and one
// that fills the caller's whole buffer, and a failure for 0xFFFF.
#include <windows.h>

namespace {

// The room the caller gives a name, in UTF-16 units.
constexpr int kNameUnits = 260;

int CopyName(const wchar_t* name, LPWSTR buffer) {
    int length = 0;
    for (; name[length] != 0; ++length) {
        buffer[length] = name[length];
    }
    buffer[length] = 0;
    return length;
}

}  // namespace

extern "C" __declspec(dllexport) int WINAPI GetUName(WORD code, LPWSTR buffer) {
    switch (code) {
    case 0x0041:
        return CopyName(L"LATIN CAPITAL LETTER A", buffer);
    case 0x0142:
        // The second unit is U+0141, whose low byte is 0x41.
        return CopyName(L"x\x0141y", buffer);
    case 0x0000:
        // Known, with an empty name.
        return CopyName(L"", buffer) + 1;
    case 0x2026:
        for (int index = 0; index < kNameUnits; ++index) {
            buffer[index] = L'z';
        }
        return kNameUnits;
    default:
        CopyName(L"UNKNOWN", buffer);
        return 0;
    }
}
