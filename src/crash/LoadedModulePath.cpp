#include "crash/LoadedModulePath.h"

#include "filesystem/PathText.h"
#include "memory/PooledAllocator.h"

namespace {

constexpr DWORD kLongestPathUnits = 32768;

}  // namespace

ComString LoadedModulePath(HMODULE module) {
    // A buffer the answer fills may hold a cut path: ask again with more room.
    PooledWideString buffer;
    for (DWORD units = MAX_PATH; units <= kLongestPathUnits; units *= 2) {
        buffer.assign(units, L'\0');
        const DWORD length = GetModuleFileNameW(module, &buffer[0], units);
        if (length == 0) {
            break;
        }
        if (length < units) {
            return Utf8FromWide(buffer.data(), length);
        }
    }
    return ComString();
}
