// Times LoadLibrary and FreeLibrary of DebugUnlock.dll against a plug-in of
// the same toolchain without the support kit, alternating the two in one
// run. Prints the median of each and the ratio ours/peer, twice: in a bare
// process, where a system library that a load of ours brought in would be
// loaded and freed again with every round (ours imports only what the peer
// does: the libraries it needs beyond those it loads on first use), and in
// a process that holds the shell library (and what it imports) already, as
// a host with a user interface usually does.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"

namespace {

constexpr int kRounds = 21;

struct LoadTimes {
    std::vector<double> load;
    std::vector<double> unload;
};

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// One load and unload of the module; false when it would not load.
bool TimeOneLoad(const std::wstring& path, LoadTimes& times) {
    const double start = NowSeconds();
    HMODULE module = LoadLibraryW(path.c_str());
    const double loaded = NowSeconds();
    if (module == nullptr) {
        return false;
    }
    FreeLibrary(module);
    const double unloaded = NowSeconds();
    times.load.push_back(loaded - start);
    times.unload.push_back(unloaded - loaded);
    return true;
}

void PrintLine(const char* name, const LoadTimes& times) {
    std::printf("  %-18s load %8.3f ms   unload %8.3f ms\n", name, Median(times.load) * 1000.0,
                Median(times.unload) * 1000.0);
}

// Alternates the two modules; false when either would not load.
bool CompareLoads(const char* setting, const std::wstring& ours, const std::wstring& peer) {
    // The first load of each reads the file; it is not counted.
    LoadTimes warmUp;
    if (!TimeOneLoad(ours, warmUp) || !TimeOneLoad(peer, warmUp)) {
        std::fprintf(stderr, "could not load DebugUnlock.dll or KitlessPlugin.dll\n");
        return false;
    }
    LoadTimes oursTimes;
    LoadTimes peerTimes;
    for (int round = 0; round < kRounds; ++round) {
        TimeOneLoad(peer, peerTimes);
        TimeOneLoad(ours, oursTimes);
    }
    std::printf("LoadLibrary and FreeLibrary %s, median of %d:\n", setting, kRounds);
    PrintLine("DebugUnlock.dll", oursTimes);
    PrintLine("KitlessPlugin.dll", peerTimes);
    std::printf("  ratio ours/peer: load %.2f\n", Median(oursTimes.load) / Median(peerTimes.load));
    return true;
}

}  // namespace

int main() {
    const std::wstring folder = ProgramFolder();
    const std::wstring ours = folder + L"DebugUnlock.dll";
    const std::wstring peer = folder + L"KitlessPlugin.dll";
    if (!CompareLoads("in a bare process", ours, peer)) {
        return 1;
    }
    if (LoadLibraryW(L"shell32.dll") == nullptr) {
        std::fprintf(stderr, "could not load shell32.dll\n");
        return 1;
    }
    return CompareLoads("with the shell library loaded", ours, peer) ? 0 : 1;
}
