#include "crash/CrashReporter.h"

#include "crash/CrashClaim.h"
#include "crash/DebugHelpers.h"
#include "filesystem/ModulePath.h"
#include "filesystem/PathSplitting.h"
#include "memory/ReserveArena.h"
#include "sysinfo/VersionLibrary.h"
#include "message/MessageDelivery.h"
#include "sysinfo/Timer.h"

CrashReporter* CurrentCrashReporter = nullptr;

namespace {

constexpr std::uint32_t kOptionCount = 8;
constexpr std::uint32_t kPauseMilliseconds = 1000;
// The helper thread's stack: room for the symbol library and the dump writer.
constexpr SIZE_T kHelperStackBytes = 1024 * 1024;
// How long the faulting thread waits for the helper. The helper takes none
// of the kit's locks while the reserve arena has room, but another thread
// may hold one the system needs (the loader lock, a heap's lock) for ever;
// the process must end all the same.
constexpr DWORD kHelperPatienceMs = 120000;

}  // namespace

// What the helper thread needs: the reporter, the exception and the thread
// it happened on.
struct CrashReporter::CrashJob {
    CrashReporter* reporter;
    EXCEPTION_POINTERS* pointers;
    CrashSite site;
};

CrashReporter::CrashReporter()
    : reportBaseName_("Exception Report"), dumpBaseName_("Minidump") {
    options_.fill(true);
    options_[FullMemoryDump] = false;
    options_[Handled] = false;
    ComString executable;
    GetModuleFilePath(&executable);
    GetPathDirectory(executable, &folder_);
    reportFileName_ = reportBaseName_;
    reportFileName_.Append(".txt", 4);
    dumpFileName_ = dumpBaseName_;
    dumpFileName_.Append(".mdmp", 5);
    CurrentCrashReporter = this;
    Install(true);
}

CrashReporter::~CrashReporter() {
    Install(false);
    // A newer reporter stays the current one.
    if (CurrentCrashReporter == this) {
        CurrentCrashReporter = nullptr;
    }
    for (CrashListener* listener : listeners_) {
        listener->Release();
    }
}

void CrashReporter::SetOption(std::uint32_t index, bool value) {
    if (index < kOptionCount) {
        options_[index] = value;
    }
}

bool CrashReporter::GetOption(std::uint32_t index) const {
    return index < kOptionCount && options_[index];
}

void CrashReporter::SetReportFolder(KPString* path) {
    // An empty path names no folder (a lone separator would be the drive's
    // root): the folder stays as it was.
    if (path->Length() == 0) {
        return;
    }
    folder_.Assign(path);
    const char last = folder_.Text().back();
    if (last != '\\' && last != '/') {
        folder_.Append("\\", 1);
    }
}

void CrashReporter::SetReportBaseNames(KPString* report, KPString* dump) {
    reportBaseName_.Assign(report);
    dumpBaseName_.Assign(dump);
}

void CrashReporter::AddListener(CrashListener* listener) {
    listener->AddRef();
    listeners_.push_back(listener);
}

void CrashReporter::RemoveListener(CrashListener* listener) {
    for (auto entry = listeners_.begin(); entry != listeners_.end();) {
        if (*entry == listener) {
            entry = listeners_.erase(entry);
            listener->Release();
        } else {
            ++entry;
        }
    }
}

void CrashReporter::Notify(std::uint32_t code) {
    DeliverMessage(code, listeners_, [](CrashListener* listener, KPMessage* message) {
        listener->OnCrashMessage(message);
    });
}

bool CrashReporter::Install(bool enable) {
    if (enable && !installed_) {
        installed_ = true;
        // The crash's writer cannot count on the pools: set its memory aside
        // now. It checks the symbol library's version, and a first load of
        // the version library then could wait on a thread that holds the
        // loader lock: load it now too.
        g_reserveArena.SetAside();
        VersionLibrary::Module();
        previousFilter_ = SetUnhandledExceptionFilter(&CrashFilterEntry);
        // An earlier reporter's registration is ours too: handing the crash
        // to it would run this filter again.
        if (previousFilter_ == &CrashFilterEntry) {
            previousFilter_ = nullptr;
        }
    } else if (!enable && installed_) {
        installed_ = false;
        CrashReporter* newer = CurrentCrashReporter;
        if (newer != nullptr && newer != this && newer->installed_) {
            // A newer reporter holds the registration: it stays, and what
            // this one replaced becomes the newer one's previous filter.
            if (newer->previousFilter_ == nullptr) {
                newer->previousFilter_ = previousFilter_;
            }
        } else {
            SetUnhandledExceptionFilter(previousFilter_);
        }
        previousFilter_ = nullptr;
    }
    return true;
}

void CrashReporter::WriteCrashFilesFor(EXCEPTION_POINTERS* pointers, const CrashSite& site) {
    g_crashClaim.SetWriter(GetCurrentThreadId());
    // The crashed thread may hold the pools' locks, or have broken the pools.
    g_reserveArena.ServeCurrentThread();
    BuildReportNames();
    Notify(CrashReportBegin);
    WriteMiniDumpFor(pointers, site);
    WriteReportFor(pointers, site);
    Notify(CrashReportEnd);
    g_reserveArena.StopServing();
}

DWORD WINAPI CrashReporter::RunCrashJob(void* job) {
    const CrashJob& crash = *static_cast<const CrashJob*>(job);
    crash.reporter->WriteCrashFilesFor(crash.pointers, crash.site);
    return 0;
}

void CrashReporter::WriteCrashFiles(EXCEPTION_POINTERS* pointers) {
    // No new thread runs while this one holds the loader lock; it is ours
    // to enter again, so this thread writes.
    if (CurrentThreadHoldsLoaderLock()) {
        WriteCrashFilesFor(pointers, CrashSite::OfCurrentThread());
        return;
    }
    CrashJob job{this, pointers, CrashSite::OfCurrentThread()};
    // The helper names this thread through a handle of its own.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                         &job.site.thread, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        job.site.thread = nullptr;
    }
    HANDLE helper = job.site.thread == nullptr
                        ? nullptr
                        : CreateThread(nullptr, kHelperStackBytes, &RunCrashJob, &job,
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (helper != nullptr) {
        WaitForSingleObject(helper, kHelperPatienceMs);
        CloseHandle(helper);
    } else {
        // No helper to be had: do what this thread's stack allows.
        WriteCrashFilesFor(pointers, CrashSite::OfCurrentThread());
    }
    if (job.site.thread != nullptr) {
        CloseHandle(job.site.thread);
    }
}

LONG CrashReporter::HandleException(EXCEPTION_POINTERS* pointers) {
    // The filter stays registered, so that a second thread's fault waits
    // here for the first report instead of ending the process its own way.
    CrashClaim::Arrival arrival = g_crashClaim.Arrive();
    while (arrival == CrashClaim::Arrival::Later) {
        g_crashClaim.WaitForRelease();
        arrival = g_crashClaim.Arrive();
    }
    if (arrival == CrashClaim::Arrival::OwnWriting) {
        // A fault while the files are written goes where it would have gone
        // without this filter.
        return previousFilter_ != nullptr ? previousFilter_(pointers) : EXCEPTION_CONTINUE_SEARCH;
    }
    WriteCrashFiles(pointers);
    Timer(Milliseconds).WaitFor(kPauseMilliseconds);
    const LONG answer =
        AnswerAfterCrash(GetHandled(), IsDebuggerAttached(), previousFilter_, pointers);
    // Handled, the system ends the process with this crash's code; handed
    // on to a debugger, the process may go on and report another crash.
    if (answer != EXCEPTION_EXECUTE_HANDLER) {
        g_crashClaim.Release();
    }
    return answer;
}

LONG AnswerAfterCrash(bool handled, bool debuggerAttached, LPTOP_LEVEL_EXCEPTION_FILTER previous,
                      EXCEPTION_POINTERS* pointers) {
    if (handled) {
        return EXCEPTION_EXECUTE_HANDLER;
    }
    if (debuggerAttached) {
        return previous != nullptr ? previous(pointers) : EXCEPTION_CONTINUE_SEARCH;
    }
    TerminateAfterCrash();
}

LONG WINAPI CrashFilterEntry(EXCEPTION_POINTERS* pointers) {
    CrashReporter* reporter = CurrentCrashReporter;
    return reporter == nullptr ? EXCEPTION_CONTINUE_SEARCH : reporter->HandleException(pointers);
}
