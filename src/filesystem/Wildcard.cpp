#include "filesystem/Wildcard.h"

#include <string_view>

namespace {

constexpr std::size_t kNoStar = std::string_view::npos;

// At the end of the name a "*" matches only as the pattern's last byte: a
// "*" anywhere else needs the rest of the pattern to match a byte of the
// name. So what is left of the pattern must be empty or one final "*".
bool MatchesAtNameEnd(std::string_view rest) {
    return rest.empty() || rest == "*";
}

// One pass with one backtrack point: at a mismatch the latest "*" takes one
// more byte of the name and the pattern behind it is tried again from
// there. An earlier "*" never needs to take more, since whatever the later
// one is followed by can still match as far to the right. So the time is at
// most name length times pattern length, never exponential.
bool Matches(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = kNoStar;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != kNoStar) {
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    return MatchesAtNameEnd(pattern.substr(p));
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
