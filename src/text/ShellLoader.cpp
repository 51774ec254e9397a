/*
 * Keeps the current module handle and entry point in two file-wide variables, which the static
 * getters read; loaders alive together must be destroyed in reverse order of construction, since
 * each restores the pair it saved.
 */
#include "text/ShellLoader.h"

namespace {

HMODULE g_shellModule = nullptr;
ShellExecuteFunction g_shellExecute = nullptr;

}  // namespace

ShellLoader::ShellLoader() : ShellLoader("shell32.dll") {}

ShellLoader::ShellLoader(const char* libraryName)
    : previousModule_(g_shellModule), previousEntry_(g_shellExecute) {
    // Cleared first, so a failed load leaves a null entry instead of the previous library's
    // function.
    g_shellExecute = nullptr;
    g_shellModule = LoadLibraryA(libraryName);
    if (g_shellModule == nullptr) {
        return;
    }
    g_shellExecute = reinterpret_cast<ShellExecuteFunction>(
        reinterpret_cast<void*>(GetProcAddress(g_shellModule, "ShellExecuteA")));
}

ShellLoader::~ShellLoader() {
    if (g_shellModule != nullptr) {
        FreeLibrary(g_shellModule);
    }
    g_shellModule = previousModule_;
    g_shellExecute = previousEntry_;
}

HMODULE ShellLoader::Module() {
    return g_shellModule;
}

ShellExecuteFunction ShellLoader::ShellExecuteEntry() {
    return g_shellExecute;
}
