// stampbuildid: writes a build identifier into a module's string table.
//
//     stampbuildid <module> [identifier]
//
// Without an identifier the module gets the placeholder. Exit code 0 when the
// module gives the identifier back, 1 when it could not be stamped, 2 for
// wrong arguments.

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include "BuildIdStamp.h"
#include "memory/PooledAllocator.h"
#include "sysinfo/BuildId.h"

namespace {

constexpr int kStamped = 0;
constexpr int kNotStamped = 1;
constexpr int kWrongArguments = 2;

// The identifier's units as bytes; a unit outside ASCII becomes a byte the
// identifier check refuses.
PooledString NarrowIdentifier(const wchar_t* identifier) {
    PooledString narrow;
    for (; *identifier != L'\0'; ++identifier) {
        narrow.push_back(*identifier <= 0x7F ? static_cast<char>(*identifier) : '\x01');
    }
    return narrow;
}

int Stamp(const wchar_t* module, const wchar_t* identifier) {
    const PooledString narrow =
        identifier != nullptr ? NarrowIdentifier(identifier) : PooledString(kBuildIdPlaceholder);
    const StampResult result = StampBuildId(module, narrow);
    if (result != StampResult::Stamped) {
        std::fprintf(stderr, "stampbuildid: %ls: %s\n", module, DescribeStampResult(result));
        return kNotStamped;
    }
    return kStamped;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2 || count > 3) {
        std::fprintf(stderr, "usage: stampbuildid <module> [identifier]\n");
        return kWrongArguments;
    }
    const int exitCode = Stamp(arguments[1], count == 3 ? arguments[2] : nullptr);
    LocalFree(arguments);
    return exitCode;
}
