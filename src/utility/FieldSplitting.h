#pragma once

#include <cstdint>

class ComString;

// Splits a line of length bytes into fields at the separator byte. A space
// as separator stands for any run of spaces and tabs; any other separator
// byte is matched exactly and the spaces and tabs around it are dropped.
// Separators inside double quotes belong to the field, and a field wrapped
// in double quotes loses them. count holds the size of the fields array on
// entry and the number of fields stored on return. Answers false when the
// array was full before the line was split.
bool SplitFields(const char* text, std::uint32_t length, char separator, ComString* fields,
                 std::uint32_t* count);
