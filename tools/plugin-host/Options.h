#pragma once

#include <cstdint>
#include <string>

// plughost [--phase N] PLUGIN.dll, or plughost --help
struct Options {
    // --help: print the usage and do nothing else.
    bool usageAsked = false;
    std::string pluginPath;
    // The framework's phase when the plug-in is connected and started.
    std::int32_t startPhase = 0;
};

// Fills options from the command line; on a bad command line answers false
// with the reason in error.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);

const char* UsageText();
