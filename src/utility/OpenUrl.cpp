/*
 * Turns a text into a shell target and hands it to the ShellExecuteA entry that ShellLoader holds
 * at the moment of the call.
 */
#include "utility/OpenUrl.h"

#include <cstring>

#include "utility/ShellLoader.h"

namespace {

constexpr char kWebPrefix[] = "http://";
constexpr char kUrlScheme[] = "url:";

// ShellExecuteA answers a value above 32 on success and an error code else.
constexpr INT_PTR kLargestShellError = 32;

}  // namespace

PooledString ShellTarget(const char* text) {
    PooledString target;
    if (std::strncmp(text, kWebPrefix, sizeof kWebPrefix - 1) == 0) {
        target = kUrlScheme;
    }
    return target += text;
}

bool OpenUrl(const char* text) {
    const ShellExecuteFunction shellExecute = ShellLoader::ShellExecuteEntry();
    if (shellExecute == nullptr || text == nullptr) {
        return false;
    }
    const PooledString target = ShellTarget(text);
    const HINSTANCE result =
        shellExecute(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > kLargestShellError;
}
