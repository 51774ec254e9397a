#pragma once

#include "string/ComString.h"

// out = the value of the environment variable name, byte for byte as the
// system's ANSI call gives it (neither name nor value is converted). False,
// with out unchanged, for a variable that is missing or empty.
bool GetEnvironmentValue(const ComString& name, ComString* out);
