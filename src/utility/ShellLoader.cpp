#include "utility/ShellLoader.h"

namespace {

// Null before the library's own loader is built and after it has ended.
ShellLoader* g_shellLoaderInForce = nullptr;

}  // namespace

ShellLoader::ShellLoader() : ShellLoader("shell32.dll") {}

ShellLoader::ShellLoader(const char* libraryName)
    : libraryName_(libraryName), previous_(g_shellLoaderInForce) {
    g_shellLoaderInForce = this;
}

ShellLoader::~ShellLoader() {
    // Ending the entry point frees the library when it was loaded.
    entryPoint_.reset();
    g_shellLoaderInForce = previous_;
}

const ShellLoader* ShellLoader::Loaded() {
    ShellLoader* loader = g_shellLoaderInForce;
    if (loader != nullptr) {
        loader->loaded_.Run([loader] {
            loader->entryPoint_.emplace(loader->shellExecute_, loader->libraryName_,
                                        "ShellExecuteA");
        });
    }
    return loader;
}

HMODULE ShellLoader::Module() {
    const ShellLoader* loader = Loaded();
    return loader == nullptr ? nullptr : loader->shellExecute_.module;
}

ShellExecuteFunction ShellLoader::ShellExecuteEntry() {
    const ShellLoader* loader = Loaded();
    return loader == nullptr ? nullptr : loader->shellExecute_.As<ShellExecuteFunction>();
}
