/*
 * Resolves a shortcut by one of two routes, chosen on each call from the wide table's flag. Either
 * route converts the path for its resolver, asks it, and turns the target back into UTF-8, and it
 * assigns out only after the resolver has succeeded.
 */
#include "filesystem/ShortcutPath.h"

#include <windows.h>

#include "filesystem/CallPath.h"
#include "filesystem/ShortcutResolution.h"
#include "filesystem/WideFileEntryPoints.h"

namespace {

constexpr std::int32_t kAnsiTargetSize = MAX_PATH;

bool ResolveWide(const ComString& path, ComString* out) {
    const SystemPath name = CallPath(path, true);
    PooledWideString target;
    if (!name.Valid() || !ResolveShortcutW(name.Wide(), &target)) {
        return false;
    }
    *out = Utf8FromWide(target.data(), static_cast<std::uint32_t>(target.size()));
    return true;
}

bool ResolveAnsi(const ComString& path, ComString* out) {
    const SystemPath name = CallPath(path, false);
    char target[kAnsiTargetSize];
    if (!name.Valid()) {
        return false;
    }
    // The answer is the target's length + 1: above the buffer's size the
    // target came back cut, and a cut path names another file.
    const std::int32_t answer = ResolveShortcutA(name.Ansi(), target, kAnsiTargetSize);
    // With the 260-byte buffer, a target of 259 bytes answers 260 and fits with its terminator,
    // while one of 260 bytes answers 261 and is refused.
    if (answer == kNoShortcut || answer == kUnresolvableShortcut || answer > kAnsiTargetSize) {
        return false;
    }
    *out = Utf8FromAnsi(target);
    return true;
}

}  // namespace

bool ResolveShortcut(const ComString& path, ComString* out) {
    return WideFileEntryPoints::Table().wideAvailable ? ResolveWide(path, out)
                                                      : ResolveAnsi(path, out);
}
