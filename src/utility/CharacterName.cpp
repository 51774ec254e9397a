#include "utility/CharacterName.h"

#include <windows.h>

#include "loader/ModuleEntry.h"
#include "memory/PooledAllocator.h"
#include "string/KPString.h"

namespace {

using GetUNameFunction = int(WINAPI*)(WORD code, LPWSTR buffer);

// The room GetUName is given for a name, in UTF-16 units.
constexpr int kNameUnits = 260;

bool g_characterNameTried = false;
GetUNameFunction g_getUName = nullptr;

GetUNameFunction GetUNameEntry() {
    if (!g_characterNameTried) {
        g_characterNameTried = true;
        g_getUName = ModuleEntry<GetUNameFunction>(LoadLibraryA("GETUNAME.DLL"), "GetUName");
    }
    return g_getUName;
}

}  // namespace

bool GetCharacterName(std::uint16_t code, KPString* name) {
    const GetUNameFunction getUName = GetUNameEntry();
    if (getUName == nullptr) {
        return false;
    }
    wchar_t units[kNameUnits] = {};
    if (getUName(code, units) == 0) {
        return false;
    }
    PooledString bytes;
    // A name that fills the whole buffer ends there even without a zero.
    for (int index = 0; index < kNameUnits && units[index] != 0; ++index) {
        bytes += static_cast<char>(units[index] & 0xFF);
    }
    name->AppendChars(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return true;
}
