// Times FormatText against the C runtime's snprintf on the lines of the
// crash report, and prints the time per call and the ratio of the two.

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "memory/PooledAllocator.h"
#include "string/StringFormatter.h"

namespace {

constexpr int kRepeats = 15;
constexpr int kCallsPerRepeat = 20000;
constexpr int kDumpBytes = 32;

// Keeps the compiler from dropping work whose result nobody reads.
std::uint32_t g_checksum = 0;

void FormatInto(PooledString& output, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatText(output, format, arguments);
    va_end(arguments);
}

void Consume(const char* text, std::size_t length) {
    g_checksum += static_cast<std::uint32_t>(length) + static_cast<unsigned char>(text[0]);
}

const char kModulePath[] = "C:\\Program Files\\Game\\Plugins\\DebugUnlock.dll";
const char kModuleName[] = "DebugUnlock-with-a-long-name.dll";
const unsigned char kDumpData[kDumpBytes] = {
    0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x53, 0x56, 0x57, 0x8B, 0x7D, 0x08, 0x85, 0xFF, 0x74, 0x2A,
    0x8B, 0x07, 0x50, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x83, 0xC4, 0x04, 0x5F, 0x5E, 0x5B, 0xC9, 0xC3};

// One line of the module list.
struct ModuleLine {
    PooledString output;
    char buffer[256];

    void Ours(int i) {
        FormatInto(output, "   0x%08x %10u %-18.18s %s", 0x10000000u + i, 53248u + i, kModuleName,
                   kModulePath);
        Consume(output.data(), output.size());
    }
    void Runtime(int i) {
        const int length = std::snprintf(buffer, sizeof buffer, "   0x%08x %10u %-18.18s %s",
                                         0x10000000u + i, 53248u + i, kModuleName, kModulePath);
        Consume(buffer, static_cast<std::size_t>(length));
    }
};

// One line of a memory dump: the address, then every byte on its own, as
// the report builds it. Both sides append the pieces the same way.
struct DumpLine {
    PooledString line;
    PooledString piece;
    char buffer[64];

    void Ours(int i) {
        FormatInto(line, "0x%08x   ", 0x0012FF00u + i);
        for (unsigned char byte : kDumpData) {
            FormatInto(piece, "%02x", byte ^ (i & 0xFF));
            line.append(piece).push_back(' ');
        }
        Consume(line.data(), line.size());
    }
    void Runtime(int i) {
        line.assign(buffer, std::snprintf(buffer, sizeof buffer, "0x%08x   ", 0x0012FF00u + i));
        for (unsigned char byte : kDumpData) {
            line.append(buffer, std::snprintf(buffer, sizeof buffer, "%02x", byte ^ (i & 0xFF)));
            line.push_back(' ');
        }
        Consume(line.data(), line.size());
    }
};

// The exception line of the report's header.
struct ExceptionLine {
    PooledString output;
    char buffer[256];

    void Ours(int i) {
        FormatInto(output, "Exception code: 0x%08X (%d) %s.", 0xC0000005u + i,
                   static_cast<int>(0xC0000005u + i), "ACCESS_VIOLATION");
        Consume(output.data(), output.size());
    }
    void Runtime(int i) {
        const int length = std::snprintf(buffer, sizeof buffer, "Exception code: 0x%08X (%d) %s.",
                                         0xC0000005u + i, static_cast<int>(0xC0000005u + i),
                                         "ACCESS_VIOLATION");
        Consume(buffer, static_cast<std::size_t>(length));
    }
};

// Nanoseconds per call of one side, timed over one repeat.
template <class Call>
double NanosecondsPerCall(Call call) {
    const double start = NowSeconds();
    for (int i = 0; i < kCallsPerRepeat; ++i) {
        call(i);
    }
    return (NowSeconds() - start) * 1e9 / kCallsPerRepeat;
}

// The two sides alternate within each repeat so that both see the same
// state of the machine.
template <class Workload>
void Compare(const char* name) {
    Workload workload;
    std::vector<double> ours;
    std::vector<double> runtime;
    NanosecondsPerCall([&](int i) { workload.Ours(i); });  // warm-up
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        ours.push_back(NanosecondsPerCall([&](int i) { workload.Ours(i); }));
        runtime.push_back(NanosecondsPerCall([&](int i) { workload.Runtime(i); }));
    }
    const double oursMedian = Median(ours);
    const double runtimeMedian = Median(runtime);
    std::printf("%-16s FormatText %8.1f ns/call   snprintf %8.1f ns/call   ours/peer %.2f\n", name,
                oursMedian, runtimeMedian, oursMedian / runtimeMedian);
}

}  // namespace

int main() {
    std::printf("median of %d repeats of %d calls\n", kRepeats, kCallsPerRepeat);
    Compare<ModuleLine>("module line");
    Compare<DumpLine>("dump line (33)");
    Compare<ExceptionLine>("exception line");
    std::printf("checksum %u\n", g_checksum);
    return 0;
}
