// Times MatchWildcard, without case sensitivity, against the system's
// PathMatchSpecA. On ordinary names both run the same pattern. On long runs
// of one letter against many stars, where a matcher that tries every split
// at each star takes exponential time (the system's own does: 30 letters
// against 12 stars take it about a minute), the peer runs the same name
// against "*b", a single star that any matcher settles in one pass, so the
// ratio tells how many such passes ours costs. Prints the median time per
// call and the ratio ours/peer.

#include <windows.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "filesystem/Wildcard.h"

namespace {

constexpr int kSamples = 15;
// Each sample runs long enough to dwarf the timer's resolution.
constexpr double kSampleSeconds = 0.004;

struct Case {
    std::string what;
    std::string name;
    std::string pattern;
    std::string peerPattern;
    bool expected;
};

// Seconds per call of match, median of kSamples samples.
template <typename Match>
double PerCall(Match match) {
    std::vector<double> samples;
    for (int sample = 0; sample < kSamples; ++sample) {
        long calls = 0;
        const double start = NowSeconds();
        double elapsed = 0;
        do {
            match();
            ++calls;
            elapsed = NowSeconds() - start;
        } while (elapsed < kSampleSeconds);
        samples.push_back(elapsed / static_cast<double>(calls));
    }
    return Median(samples);
}

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"Data.TXT against *.txt", "Data.TXT", "*.txt", "*.txt", true},
        {"200-byte name against *.t?t", std::string(196, 'n') + ".txt", "*.t?t", "*.t?t", true},
    };
    for (std::size_t letters : {200u, 400u, 800u}) {
        cases.push_back({std::to_string(letters) + " a against *a*a*a*b", std::string(letters, 'a'),
                         "*a*a*a*b", "*b", false});
    }
    cases.push_back({"30 a against 32766 * and b", std::string(30, 'a'),
                     std::string(32766, '*') + "b", "*b", false});
    return cases;
}

}  // namespace

int main() {
    for (const Case& c : Cases()) {
        if (MatchWildcard(c.name.c_str(), c.pattern.c_str(), false) != c.expected ||
            (PathMatchSpecA(c.name.c_str(), c.peerPattern.c_str()) != FALSE) != c.expected) {
            std::printf("%s: unexpected answer\n", c.what.c_str());
            return 1;
        }
        const double ours = PerCall([&] { MatchWildcard(c.name.c_str(), c.pattern.c_str(), false); });
        const double peer = PerCall([&] { PathMatchSpecA(c.name.c_str(), c.peerPattern.c_str()); });
        std::printf("%-30s ours %9.1f ns  PathMatchSpecA %-6s %9.1f ns  ours/peer %6.2f\n",
                    c.what.c_str(), ours * 1e9, c.peerPattern.c_str(), peer * 1e9, ours / peer);
    }
    return 0;
}
