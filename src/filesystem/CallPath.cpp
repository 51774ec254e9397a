/*
 * Gives a path the form a system call takes and moves files, with one flag choosing UTF-16 or ANSI
 * for both ends.
 */
#include "filesystem/CallPath.h"

SystemPath CallPath(const ComString& path, bool wide) {
    ComString copy(path);
    return SystemPath(copy, wide);
}

bool MovePath(const ComString& from, const ComString& to,
              BOOL(WINAPI* moveWide)(LPCWSTR, LPCWSTR, DWORD)) {
    const bool wide = moveWide != nullptr;
    const SystemPath source = CallPath(from, wide);
    const SystemPath target = CallPath(to, wide);
    if (!source.Valid() || !target.Valid()) {
        return false;
    }
    // No replace flag is passed, so an existing target makes the move fail.
    return wide ? moveWide(source.Wide(), target.Wide(), MOVEFILE_COPY_ALLOWED) != FALSE
                : MoveFileA(source.Ansi(), target.Ansi()) != FALSE;
}
