/*
 * Turns the command line into an Options value in one pass from left to right, so the first bad
 * argument decides the error. Each option consumes its own value, and a lone argument without two
 * leading dashes is taken as the plug-in path. Checks that depend on several arguments wait until
 * the loop is over, which leaves the order of options free.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/HostFramework.h"

namespace {

// A phase in which a plug-in can still be started: any before the last.
bool ParsePhase(const char* text, std::int32_t& phase) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "3" passes, "3x" stops at 'x', and an empty text leaves end
    // at its start.
    if (errno != 0 || end == text || *end != '\0') {
        return false;
    }
    if (value < refhost::kPhaseStarting || value >= refhost::kPhaseFinished) {
        return false;
    }
    phase = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    options.startPhase = refhost::kPhaseStarting;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) {
            // Returns at once, so later arguments go unchecked and no plug-in is needed; a bad
            // argument before --help still fails.
            options.usageAsked = true;
            return true;
        }
        if (std::strcmp(argument, "--phase") == 0) {
            if (i + 1 == argc || !ParsePhase(argv[i + 1], options.startPhase)) {
                error = "--phase needs a number from 1 to 8";
                return false;
            }
            // Steps over the number, which would otherwise be read as the plug-in path.
            ++i;
        } else if (std::strcmp(argument, "--crash") == 0) {
            options.crash = true;
        } else if (std::strcmp(argument, "--report-folder") == 0) {
            if (i + 1 == argc) {
                error = "--report-folder needs a folder";
                return false;
            }
            options.reportFolder = argv[++i];
        } else if (argument[0] == '-' && argument[1] == '-') {
            error = std::string("unknown option ") + argument;
            return false;
        } else if (options.pluginPath.empty()) {
            options.pluginPath = argument;
        } else {
            error = "more than one plug-in given";
            return false;
        }
    }
    if (options.pluginPath.empty()) {
        error = "no plug-in given";
        return false;
    }
    // An empty folder counts as not given, so it passes even without --crash.
    if (!options.reportFolder.empty() && !options.crash) {
        error = "--report-folder goes with --crash";
        return false;
    }
    return true;
}

const char* UsageText() {
    return "usage: plughost [--phase N] PLUGIN.dll\n"
           "       plughost [--phase N] --crash [--report-folder DIR] PLUGIN.dll\n"
           "       plughost --help\n"
           "  Loads PLUGIN.dll into the reference host, connects and starts its\n"
           "  director with the framework in phase N (1 to 8, default 1), runs the\n"
           "  remaining phases and reports what the plug-in did. With --crash it\n"
           "  then installs a crash reporter, faults, and shows the report written\n"
           "  into DIR (default: plughost's folder).\n"
           "exit codes: 0 done, 1 bad command line, 2 no such file, 3 not loadable,\n"
           "  4 no KPDllGetKPCOMDirector export, 5 protocol broken, 6 unload failed\n";
}
