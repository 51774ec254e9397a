/*
 * Matches a name against a pattern byte by byte, recursing at each star; both public forms end in
 * the same matcher, after lower-casing copies when case does not count.
 */
#include "filesystem/Wildcard.h"

#include <string_view>

namespace {

bool Matches(std::string_view name, std::string_view pattern) {
    while (!pattern.empty()) {
        const char p = pattern.front();
        if (p == '*') {
            pattern.remove_prefix(1);
            if (pattern.empty()) {
                return true;
            }
            // Lets the star swallow one more byte per turn: for "*.txt" and "a.txt", the rest
            // ".txt" fails at "a" and matches one byte later.
            for (; !name.empty(); name.remove_prefix(1)) {
                if (Matches(name, pattern)) {
                    return true;
                }
            }
            return false;
        }
        if (name.empty() || (p != '?' && p != name.front())) {
            return false;
        }
        name.remove_prefix(1);
        pattern.remove_prefix(1);
    }
    // A used-up pattern must have used up the name too, so "a" does not match "ab".
    return name.empty();
}

}  // namespace

bool MatchWildcard(const char* name, const char* pattern, bool caseSensitive) {
    return MatchWildcard(ComString(name), ComString(pattern), caseSensitive);
}

bool MatchWildcard(const ComString& name, const ComString& pattern, bool caseSensitive) {
    if (caseSensitive) {
        return Matches(name.Text(), pattern.Text());
    }
    ComString lowerName(name);
    ComString lowerPattern(pattern);
    lowerName.ToLower();
    lowerPattern.ToLower();
    return Matches(lowerName.Text(), lowerPattern.Text());
}
