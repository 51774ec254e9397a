#pragma once

#include "string/ComString.h"

// The target of a shell shortcut (.lnk) as UTF-8, through the wide resolver
// when the system has wide calls and the ANSI one otherwise. False, with
// out unchanged, for a path that is no shortcut, a shortcut that cannot be
// resolved, or a target the ANSI resolver could only give cut.
bool ResolveShortcut(const ComString& path, ComString* out);
