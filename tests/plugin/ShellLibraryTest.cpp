#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "LoadedPlugin.h"

// When the shell library is in the process: loading a plug-in built on the
// kit must not load it (that costs milliseconds under the loader lock); the
// kit's first use of the shell loads it and the plug-in's unload frees it.
// This program imports nothing that loads the shell itself.

namespace {

constexpr char kShell[] = "shell32.dll";

bool ShellLoaded() {
    return GetModuleHandleA(kShell) != nullptr;
}

std::string BesideThisProgram(const char* fileName) {
    std::string path = LoadedPlugin::Path();
    return path.erase(path.find_last_of('\\') + 1) + fileName;
}

TEST(ShellLibrary, LoadingThePluginLeavesItUnloaded) {
    ASSERT_FALSE(ShellLoaded());
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Load());
    EXPECT_FALSE(ShellLoaded());
    ASSERT_NE(plugin.Director(), nullptr);
    EXPECT_FALSE(ShellLoaded());
}

template <class Function>
Function ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Each first use in a fresh load of the plug-in: a special folder (through
// SHGetFolderPathW) and a document opened with the shell.
TEST(ShellLibrary, TheFirstUseLoadsItAndTheUnloadFreesIt) {
    using FolderFunction = bool (*)(char*, unsigned);
    using OpenFunction = bool (*)(const char*);
    const std::string echo = BesideThisProgram("argument_echo.exe");
    const struct {
        const char* use;
        bool (*run)(HMODULE module, const std::string& echo);
    } uses[] = {
        {"special folder",
         [](HMODULE module, const std::string&) {
             char folder[MAX_PATH + 1] = {};
             const auto appData = ExportOf<FolderFunction>(module, "ShellUserAppDataFolder");
             return appData(folder, sizeof folder) && folder[std::strlen(folder) - 1] == '\\';
         }},
        {"open with the shell",
         [](HMODULE module, const std::string& document) {
             return ExportOf<OpenFunction>(module, "ShellUserOpen")(document.c_str());
         }},
    };
    for (const auto& use : uses) {
        ASSERT_FALSE(ShellLoaded()) << use.use;
        const HMODULE plugin = LoadLibraryA(BesideThisProgram("ShellUser.dll").c_str());
        ASSERT_NE(plugin, nullptr);
        EXPECT_FALSE(ShellLoaded()) << use.use;
        EXPECT_TRUE(use.run(plugin, echo)) << use.use;
        EXPECT_TRUE(ShellLoaded()) << use.use;
        FreeLibrary(plugin);
        EXPECT_FALSE(ShellLoaded()) << use.use;
    }
}

}  // namespace
