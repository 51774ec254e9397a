#pragma once

#include "filesystem/PathText.h"
#include "string/ComString.h"

// The form of a path for one system call, UTF-16 when wide is true and ANSI
// otherwise, for callers that hold the path as const (SystemPath reads
// through KPString, which is not).
SystemPath CallPath(const ComString& path, bool wide);
