#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

#include "crash/CrashListener.h"
#include "crash/CrashSite.h"
#include "filesystem/ComTextFile.h"
#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// The options of a crash reporter, by index.
enum CrashOption : std::uint32_t {
    SectionHeader = 0,
    SectionCallStack = 1,
    SectionRegisters = 2,
    SectionModules = 3,
    FullMemoryDump = 6,
    Handled = 7,
};

// The library's last line of defence: once constructed, a process-wide
// unhandled-exception filter that writes a memory dump and a plain-text
// report of the crash into a report folder, tells its listeners before and
// after, pauses one second and then ends the process (or lets the system or
// a debugger have the exception). One reporter per process: the newest is
// the one the filter works on.
//
// The dump, the report and the listeners' messages are made on a helper
// thread given the faulting thread, so that they come out whole even when
// the faulting thread has no stack left (a stack overflow leaves it about
// 1 KB); when the faulting thread holds the loader lock, no helper can
// start, and it writes them itself. Whichever thread writes takes its
// memory from the reserve arena set aside at install, not from the pools,
// whose locks the faulting thread may hold (only what the full arena cannot
// hold goes to them). One crash is reported at a
// time: another thread's fault meanwhile waits for it.
class CrashReporter {
public:
    CrashReporter();
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Options 0 to 7; a higher index is ignored.
    void SetOption(std::uint32_t index, bool value);
    bool GetOption(std::uint32_t index) const;
    void SetHandled(bool value) { SetOption(Handled, value); }
    bool GetHandled() const { return GetOption(Handled); }

    // The folder gets a trailing backslash unless it ends in a separator;
    // the names of the next crash are built from it. An empty path changes
    // nothing.
    void SetReportFolder(KPString* path);
    void SetReportBaseNames(KPString* report, KPString* dump);
    const ComString& ReportFolder() const { return folder_; }
    const ComString& ReportFileName() const { return reportFileName_; }
    const ComString& DumpFileName() const { return dumpFileName_; }

    void AddListener(CrashListener* listener);
    void RemoveListener(CrashListener* listener);
    // Sends a new message of type code to every listener in order.
    void Notify(std::uint32_t code);

    // Names both files after the folder, the base names and the local date
    // and time.
    void BuildReportNames();
    void WriteReport(EXCEPTION_POINTERS* pointers);
    void WriteMiniDump(EXCEPTION_POINTERS* pointers);
    // Writes the "Loaded Modules" section (option 3) and hands every module
    // to the symbol library; false when the library cannot be loaded.
    bool WriteModuleList();
    void BuildVersionBlock(KPString* out);
    void WriteHexDump(std::uint32_t address, const unsigned char* bytes, std::uint32_t count,
                      std::int32_t groupsPerLine, std::int32_t bytesPerGroup,
                      std::int32_t alignment);

    // The crash's steps between the filter's first and last: names, the
    // begin message, the dump, the report, the end message, on the helper
    // thread.
    void WriteCrashFiles(EXCEPTION_POINTERS* pointers);

    // Earlier reports in the folder: the files named after the base names.
    void ListReportFiles(PooledVector<ComString>& paths);
    bool HasReports();
    std::uint32_t DeleteAllReports();
    // The report and the dump of the newest crash; true when both were found.
    bool FindNewestReportPair(KPString* reportPath, KPString* dumpPath);
    std::uint32_t DeleteNewestReportPair();

    // Registers (true) or removes (false) the filter; answers true.
    bool Install(bool enable);
    bool IsInstalled() const { return installed_; }
    LONG HandleException(EXCEPTION_POINTERS* pointers);

private:
    struct CrashJob;
    static DWORD WINAPI RunCrashJob(void* job);

    void WriteCrashFilesFor(EXCEPTION_POINTERS* pointers, const CrashSite& site);
    void WriteReportFor(EXCEPTION_POINTERS* pointers, const CrashSite& site);
    void WriteMiniDumpFor(EXCEPTION_POINTERS* pointers, const CrashSite& site);
    void WriteHeader(const EXCEPTION_RECORD& record, const CrashSite& site);
    void WriteExceptionPlace(const EXCEPTION_RECORD& record);
    void WriteRegisters(const CONTEXT& context);
    void WriteCallStack(const CONTEXT& context, const CrashSite& site);
    void WriteCallStackFrame(DWORD programCounter, bool first);
    void WriteManualCallStack(const CONTEXT& context);
    void WriteManualFrame(DWORD programCounter, DWORD frame);
    void WriteStackData(const CONTEXT& context, const CrashSite& site);
    void WriteInstructionData(const CONTEXT& context);
    void WriteLine(const ComString& line);
    void WriteLine(const char* text);
    // Text without a line end; the next line written ends it.
    void WritePart(const ComString& text);
    void WritePart(const char* text);
    bool ReportIsFull();
    void CloseReport();
    void ListMatching(const ComString& baseName, const char* extension,
                      PooledVector<ComString>& paths);

    ComString folder_;
    ComString reportBaseName_;
    ComString dumpBaseName_;
    ComString reportFileName_;
    ComString dumpFileName_;
    ComTextFile reportFile_;
    std::array<bool, 8> options_;
    bool installed_ = false;
    PooledVector<CrashListener*> listeners_;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
};

// The reporter the filter works on; null when there is none.
extern CrashReporter* CurrentCrashReporter;

// The function registered with the system.
LONG WINAPI CrashFilterEntry(EXCEPTION_POINTERS* pointers);

// The filter's answer once the files are written: 1 when the crash is
// handled (option 7); with a debugger attached the previous filter's answer,
// or 0 without one, so the debugger sees the exception; otherwise the
// process ends here.
LONG AnswerAfterCrash(bool handled, bool debuggerAttached, LPTOP_LEVEL_EXCEPTION_FILTER previous,
                      EXCEPTION_POINTERS* pointers);
