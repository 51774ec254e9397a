// Times the crash reporter from a fault to its report closed (the dump,
// the report and the listeners' messages, without the one-second pause),
// with 100 modules of our own loaded beside the system's, against the
// system's dump writer alone writing the same process. Prints the median of
// several runs: the report and the dump apart, the pair, and the ratio of
// the pair to the peer.

#include <windows.h>
#include <dbghelp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "crash/CrashReporter.h"

namespace {

constexpr int kModules = 100;
constexpr int kRuns = 3;

EXCEPTION_RECORD g_record;
CONTEXT g_context;

LONG CALLBACK KeepTheFault(EXCEPTION_POINTERS* pointers) {
    if (pointers->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    g_record = *pointers->ExceptionRecord;
    g_context = *pointers->ContextRecord;
    pointers->ContextRecord->Eip += 5;  // past mov eax, [0x10]
    return EXCEPTION_CONTINUE_EXECUTION;
}

volatile int g_before = 0;

__attribute__((noinline)) void Fault() {
    g_before = g_before + 1;
    __asm__ volatile("movl 0x10, %%eax" ::: "eax");
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// Copies of the bench module under names of their own, each a module.
int LoadModuleCopies(const std::wstring& folder, int count) {
    const std::wstring original = ProgramFolder() + L"BenchModule.dll";
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring copy = folder + L"BenchModule" + std::to_wstring(i) + L".dll";
        if (CopyFileW(original.c_str(), copy.c_str(), FALSE) && LoadLibraryW(copy.c_str())) {
            ++loaded;
        }
    }
    return loaded;
}

std::wstring ScratchFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"kpcrashbench-" +
                          std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring WideFromUtf8(const char* text) {
    wchar_t out[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out, MAX_PATH);
    return out;
}

DWORD FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow
                                                                           : 0;
}

std::string Utf8(const std::wstring& text) {
    char out[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out, sizeof(out), nullptr, nullptr);
    return out;
}

}  // namespace

// bench_crash [MODULES]: the number of extra modules, 100 by default.
int main(int argc, char** argv) {
    const std::wstring folder = ScratchFolder();
    const int loaded = LoadModuleCopies(folder, argc > 1 ? std::atoi(argv[1]) : kModules);
    void* handler = AddVectoredExceptionHandler(1, &KeepTheFault);
    Fault();
    RemoveVectoredExceptionHandler(handler);
    EXCEPTION_POINTERS pointers{&g_record, &g_context};

    CrashReporter reporter;
    reporter.Install(false);
    ComString reports(Utf8(folder + L"reports").c_str());
    reporter.SetReportFolder(&reports);

    // The peer: the system's dump writer alone, into a file of its own.
    using WriteDump = decltype(&MiniDumpWriteDump);
    HMODULE dbghelp = LoadLibraryA("DbgHelp.dll");
    const auto writeDump = reinterpret_cast<WriteDump>(
        reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    if (writeDump == nullptr) {
        std::printf("no MiniDumpWriteDump to compare with\n");
        return 1;
    }
    const std::wstring peerDump = folder + L"peer.mdmp";

    // Each run times the pair as the filter writes it, then the dump and the
    // report apart, then the peer, so that all four see the same process.
    std::vector<double> pairs;
    std::vector<double> dumps;
    std::vector<double> reportsAlone;
    std::vector<double> peer;
    DWORD ourDumpBytes = 0;
    DWORD peerDumpBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        double start = NowSeconds();
        reporter.WriteCrashFiles(&pointers);
        pairs.push_back(NowSeconds() - start);
        start = NowSeconds();
        reporter.WriteMiniDump(&pointers);
        dumps.push_back(NowSeconds() - start);
        start = NowSeconds();
        reporter.WriteReport(&pointers);
        reportsAlone.push_back(NowSeconds() - start);
        ourDumpBytes = FileBytes(WideFromUtf8(reporter.DumpFileName().Text().c_str()));
        reporter.DeleteAllReports();

        start = NowSeconds();
        HANDLE file = CreateFileW(peerDump.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                  nullptr);
        MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), &pointers, TRUE};
        writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception,
                  nullptr, nullptr);
        CloseHandle(file);
        peer.push_back(NowSeconds() - start);
        peerDumpBytes = FileBytes(peerDump);
    }
    DeleteFileW(peerDump.c_str());

    const double pairMs = Median(pairs) * 1e3;
    const double peerMs = Median(peer) * 1e3;
    std::printf("crash report with %d extra modules loaded (fault to report closed, no pause)\n",
                loaded);
    std::printf("report %8.1f ms  dump %8.1f ms  (apart; dump %lu bytes)\n",
                Median(reportsAlone) * 1e3, Median(dumps) * 1e3, ourDumpBytes);
    std::printf("pair   %8.1f ms  MiniDumpWriteDump alone %8.1f ms (%lu bytes)  pair/peer %5.2f\n",
                pairMs, peerMs, peerDumpBytes, pairMs / peerMs);
    return 0;
}
