/*
 * Runs one plug-in from command line to exit code: parse the options, load the DLL, run a director
 * session, crash if asked, then unload. The first step that fails prints its reason to standard
 * error and picks the exit code. Progress goes to standard output.
 */
#include <cstdio>
#include <string>

#include "CrashOnRequest.h"
#include "DirectorSession.h"
#include "ExitCode.h"
#include "Options.h"
#include "PluginLibrary.h"

// plughost: loads a plug-in DLL the way the host framework does, drives its
// director through the reference host and says what the plug-in did.

namespace {

// Hands the exit code back so that a caller can report and return in one statement.
int Complain(int exitCode, const std::string& message) {
    std::fprintf(stderr, "plughost: %s\n", message.c_str());
    return exitCode;
}

int LoadFailure(PluginLibrary::LoadResult result, const PluginLibrary& plugin) {
    const std::string& path = plugin.FullPath();
    const std::string code = std::to_string(plugin.LastError());
    switch (result) {
    case PluginLibrary::LoadResult::kMissingFile:
        return Complain(kExitMissingFile, "no plug-in file at " + path);
    case PluginLibrary::LoadResult::kLoadFailed:
        return Complain(kExitLoadFailed, "cannot load " + path + " (system error " + code + ")");
    case PluginLibrary::LoadResult::kMissingExport:
        return Complain(kExitMissingExport,
                        path + " does not export " + refhost::kDirectorExportName);
    // Listed so that the switch covers each result; main calls this only after a failed load.
    case PluginLibrary::LoadResult::kLoaded:
        break;
    }
    return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "plughost: %s\n%s", error.c_str(), UsageText());
        return kExitUsage;
    }
    if (options.usageAsked) {
        std::fputs(UsageText(), stdout);
        return kExitSuccess;
    }
    // Declared before the session, so on an early return the session is destroyed first and the
    // DLL is freed after it.
    PluginLibrary plugin;
    const PluginLibrary::LoadResult loaded = plugin.Load(options.pluginPath);
    if (loaded != PluginLibrary::LoadResult::kLoaded) {
        return LoadFailure(loaded, plugin);
    }
    std::printf("loaded: %s\n", plugin.FullPath().c_str());
    {
        // The inner block ends the session, with its reference host and its pointers into the
        // plug-in, while the DLL is still loaded.
        DirectorSession session(plugin.Export(), plugin.FullPath(), options.startPhase);
        if (!session.Run()) {
            return Complain(kExitProtocolBroken, "protocol broken: " + session.Error());
        }
        if (options.crash) {
            CrashOnRequest(options.reportFolder);
        }
    }
    // Unloaded explicitly because the destructor would discard the result; after this call the
    // destructor finds nothing left to free.
    if (!plugin.Unload()) {
        return Complain(kExitUnloadFailed,
                        "FreeLibrary failed (system error " + std::to_string(plugin.LastError()) + ")");
    }
    std::printf("unloaded: FreeLibrary succeeded\n");
    return kExitSuccess;
}
