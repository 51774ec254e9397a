#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "LoadedPlugin.h"

// The libraries the kit loads on first use rather than at load: the shell
// and the version library. Loading a plug-in built on the kit must load
// neither (each costs milliseconds under the loader lock); the kit's first
// use of one loads it and the plug-in's unload frees it. This program
// imports neither itself.

namespace {

constexpr char kShell[] = "shell32.dll";
constexpr char kVersion[] = "version.dll";

bool IsLoaded(const char* library) {
    return GetModuleHandleA(library) != nullptr;
}

std::string BesideThisProgram(const char* fileName) {
    std::string path = LoadedPlugin::Path();
    return path.erase(path.find_last_of('\\') + 1) + fileName;
}

TEST(FirstUseLibraries, LoadingThePluginLeavesThemUnloaded) {
    for (const char* library : {kShell, kVersion}) {
        ASSERT_FALSE(IsLoaded(library)) << library;
    }
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.Load());
    ASSERT_NE(plugin.Director(), nullptr);
    for (const char* library : {kShell, kVersion}) {
        EXPECT_FALSE(IsLoaded(library)) << library;
    }
}

template <class Function>
Function ExportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Each first use in a fresh load of the plug-in: the size of DebugUnlock's
// version resource, a special folder (through SHGetFolderPathW) and a
// document opened with the shell. The version query comes first: the shell
// brings in the user library, which under Wine imports the version library
// and stays in the process.
TEST(FirstUseLibraries, TheFirstUseLoadsOneAndTheUnloadFreesIt) {
    using FolderFunction = bool (*)(char*, unsigned);
    using OpenFunction = bool (*)(const char*);
    using SizeFunction = unsigned (*)(const char*);
    const struct {
        const char* use;
        const char* library;
        bool (*run)(HMODULE module);
    } uses[] = {
        {"version query", kVersion,
         [](HMODULE module) {
             const auto size = ExportOf<SizeFunction>(module, "FirstUseVersionResourceSize");
             return size(LoadedPlugin::Path().c_str()) != 0;
         }},
        {"special folder", kShell,
         [](HMODULE module) {
             char folder[MAX_PATH + 1] = {};
             const auto appData = ExportOf<FolderFunction>(module, "FirstUseAppDataFolder");
             return appData(folder, sizeof folder) && folder[std::strlen(folder) - 1] == '\\';
         }},
        {"open with the shell", kShell,
         [](HMODULE module) {
             const std::string echo = BesideThisProgram("argument_echo.exe");
             return ExportOf<OpenFunction>(module, "FirstUseOpen")(echo.c_str());
         }},
    };
    for (const auto& use : uses) {
        ASSERT_FALSE(IsLoaded(use.library)) << use.use;
        const HMODULE plugin = LoadLibraryA(BesideThisProgram("FirstUseUser.dll").c_str());
        ASSERT_NE(plugin, nullptr);
        EXPECT_FALSE(IsLoaded(use.library)) << use.use;
        EXPECT_TRUE(use.run(plugin)) << use.use;
        EXPECT_TRUE(IsLoaded(use.library)) << use.use;
        FreeLibrary(plugin);
        EXPECT_FALSE(IsLoaded(use.library)) << use.use;
    }
}

}  // namespace
