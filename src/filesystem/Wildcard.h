#pragma once

#include "string/ComString.h"

// Matching a name against a pattern of "*" (any run, also empty) and "?"
// (any one byte). Without case sensitivity both are lower-cased first.
bool MatchWildcard(const char* name, const char* pattern, bool caseSensitive);
bool MatchWildcard(const ComString& name, const ComString& pattern, bool caseSensitive);
