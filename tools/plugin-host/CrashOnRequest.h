#pragma once

#include <string>

// plughost --crash: installs the support kit's crash reporter on the report
// folder (empty: the reporter's default), then faults with an access
// violation. The reporter writes its dump and report, plughost prints the
// report, and the process ends with the exception's code. Does not return.
[[noreturn]] void CrashOnRequest(const std::string& reportFolder);
