#include "utility/ShellLoader.h"

namespace {

// Null before the library's own loader is built and after it has ended.
FirstUseLibrary::Slot g_shellLoaderInForce = nullptr;

}  // namespace

ShellLoader::ShellLoader() : ShellLoader("shell32.dll") {}

ShellLoader::ShellLoader(const char* libraryName) : library_(g_shellLoaderInForce, libraryName) {}

HMODULE ShellLoader::Module() {
    return FirstUseLibrary::Module(g_shellLoaderInForce);
}

ShellExecuteFunction ShellLoader::ShellExecuteEntry() {
    return Entry<ShellExecuteFunction>("ShellExecuteA");
}
