/*
 * Binds ShellExecuteA at run time into one binding for the whole process, which the static getters
 * read without needing a loader object.
 */
#include "utility/ShellLoader.h"

namespace {

RuntimeEntryPoint::Binding g_shellExecute;

}  // namespace

ShellLoader::ShellLoader() : ShellLoader("shell32.dll") {}

ShellLoader::ShellLoader(const char* libraryName)
    : entryPoint_(g_shellExecute, libraryName, "ShellExecuteA") {}

HMODULE ShellLoader::Module() {
    return g_shellExecute.module;
}

ShellExecuteFunction ShellLoader::ShellExecuteEntry() {
    return g_shellExecute.As<ShellExecuteFunction>();
}
