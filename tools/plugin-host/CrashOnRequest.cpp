#include "CrashOnRequest.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "crash/CrashReporter.h"

// The one part of plughost that uses the support kit: the host itself shares
// nothing with the library it loads.

namespace {

// Prints the report once the reporter has closed it.
class ReportPrinter : public CrashListener {
public:
    explicit ReportPrinter(CrashReporter& reporter) : reporter_(reporter) {}

    bool QueryInterface(InterfaceId, void**) override { return false; }
    std::uint32_t AddRef() override { return ++count_; }
    std::uint32_t Release() override { return --count_; }

    bool OnCrashMessage(KPMessage* message) override {
        if (message->GetType() != CrashReportEnd) {
            return true;
        }
        const char* path = reporter_.ReportFileName().Text().c_str();
        std::printf("crash report written: %s\n", path);
        std::printf("crash dump written: %s\n", reporter_.DumpFileName().Text().c_str());
        PrintFile(path);
        // The process ends without the run-time library's clean-up.
        std::fflush(stdout);
        return true;
    }

private:
    static void PrintFile(const char* utf8Path) {
        wchar_t path[MAX_PATH * 2] = {};
        MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, path, MAX_PATH * 2);
        FILE* file = _wfopen(path, L"rb");
        if (file == nullptr) {
            std::printf("(the report cannot be read)\n");
            return;
        }
        char chunk[4096];
        for (std::size_t read; (read = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) {
            std::fwrite(chunk, 1, read, stdout);
        }
        std::fclose(file);
    }

    CrashReporter& reporter_;
    std::uint32_t count_ = 0;
};

volatile int* volatile g_nowhere = nullptr;

__attribute__((noinline)) void FaultAfterThePluginStarted() { *g_nowhere = 1; }

}  // namespace

void CrashOnRequest(const std::string& reportFolder) {
    static CrashReporter reporter;
    static ReportPrinter printer(reporter);
    if (!reportFolder.empty()) {
        ComString folder(reportFolder.c_str());
        reporter.SetReportFolder(&folder);
    }
    reporter.AddListener(&printer);
    // The process then ends with the exception's own code.
    reporter.SetHandled(true);
    std::printf("crash: installed a crash reporter, faulting now\n");
    std::fflush(stdout);
    FaultAfterThePluginStarted();
    std::abort();  // not reached: the filter ends the process
}
