#pragma once

#include <cstdint>
#include <string>

// plughost [--phase N] [--crash [--report-folder DIR]] PLUGIN.dll, or
// plughost --help
struct Options {
    // --help: print the usage and do nothing else.
    bool usageAsked = false;
    std::string pluginPath;
    // The framework's phase when the plug-in is connected and started.
    std::int32_t startPhase = 0;
    // --crash: install the kit's crash reporter and fault once the plug-in
    // has been started; the report goes to reportFolder (empty: the
    // reporter's default, plughost's own folder).
    bool crash = false;
    std::string reportFolder;
};

// Fills options from the command line; on a bad command line answers false
// with the reason in error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

const char* UsageText();
