#pragma once

// What plughost's exit code tells the shell.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitUsage = 1,
    kExitMissingFile = 2,
    kExitLoadFailed = 3,
    kExitMissingExport = 4,
    kExitProtocolBroken = 5,
    kExitUnloadFailed = 6,
};
