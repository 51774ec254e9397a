// Small-block churn: LibAlloc/LibFree beside HeapAlloc/HeapFree on the
// process heap and malloc/free, in one run, on one thread and on four.
// Each step frees one block of a live working set and allocates a new one
// of random size; the figure is nanoseconds per allocate-and-free pair,
// the median of several repeats, and the ratio ours/peer. For four threads
// the pairs of all threads share the wall time, and our figure is also
// given as a ratio to our own single-thread figure: 1 would be four threads
// served one after another at no cost for their contention.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchTiming.h"
#include "memory/LibAlloc.h"

namespace {

constexpr std::uint32_t kLiveBlocks = 4096;
// Steps of all threads together, shared out among them.
constexpr std::uint32_t kTotalSteps = 400000;
constexpr std::uint32_t kLargestSize = 2048;
constexpr int kRepeats = 7;
constexpr int kThreadCount = 4;

struct Peer {
    const char* name;
    void* (*allocate)(std::uint32_t size);
    void (*release)(void* block);
};

void* ViaLibAlloc(std::uint32_t size) { return LibAlloc(size); }
void ViaLibFree(void* block) { LibFree(block); }
void* ViaHeapAlloc(std::uint32_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void ViaHeapFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }
void* ViaMalloc(std::uint32_t size) { return std::malloc(size); }
void ViaFree(void* block) { std::free(block); }

const Peer kOurs = {"LibAlloc/LibFree", ViaLibAlloc, ViaLibFree};
const Peer kPeers[] = {{"HeapAlloc/HeapFree", ViaHeapAlloc, ViaHeapFree},
                       {"malloc/free", ViaMalloc, ViaFree}};

// The same pseudo-random slots and sizes for every allocator.
struct Workload {
    std::vector<std::uint32_t> slots;
    std::vector<std::uint32_t> sizes;

    Workload(std::uint32_t seed, std::uint32_t steps) : slots(steps), sizes(steps) {
        for (std::uint32_t i = 0; i < steps; ++i) {
            seed = seed * 1664525u + 1013904223u;
            slots[i] = (seed >> 8) % kLiveBlocks;
            seed = seed * 1664525u + 1013904223u;
            sizes[i] = 1 + (seed >> 8) % kLargestSize;
        }
    }
};

void Churn(const Peer& peer, const Workload& work) {
    std::vector<void*> live(kLiveBlocks);
    for (std::uint32_t i = 0; i < kLiveBlocks; ++i) {
        live[i] = peer.allocate(work.sizes[i]);
    }
    for (std::uint32_t i = 0; i < work.slots.size(); ++i) {
        void*& block = live[work.slots[i]];
        peer.release(block);
        block = peer.allocate(work.sizes[i]);
        *static_cast<char*>(block) = 1;
    }
    for (void* block : live) {
        peer.release(block);
    }
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

struct ChurnTask {
    const Peer* peer;
    const Workload* work;
    HANDLE start;
};

DWORD WINAPI RunChurnTask(void* argument) {
    const ChurnTask* task = static_cast<ChurnTask*>(argument);
    WaitForSingleObject(task->start, INFINITE);
    Churn(*task->peer, *task->work);
    return 0;
}

// Wall time of all threads churning at once, per pair of all threads together.
double NanosecondsPerPair(const Peer& peer, const std::vector<Workload>& works) {
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<ChurnTask> tasks;
    for (const Workload& work : works) {
        tasks.push_back({&peer, &work, start});
    }
    std::vector<HANDLE> threads;
    for (ChurnTask& task : tasks) {
        threads.push_back(CreateThread(nullptr, 0, RunChurnTask, &task, 0, nullptr));
    }
    Sleep(10);
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    SetEvent(start);
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    QueryPerformanceCounter(&to);
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }
    CloseHandle(start);
    double pairs = 0;
    for (const Workload& work : works) {
        pairs += double(work.slots.size());
    }
    return Seconds(from, to) * 1e9 / pairs;
}

// Prints our figure and every peer's for threadCount threads and answers
// our figure; with a single-thread figure of ours, also the ratio to it.
double Compare(int threadCount, double oursOnOneThread) {
    std::vector<Workload> works;
    for (int i = 0; i < threadCount; ++i) {
        works.emplace_back(0x9E3779B9u * (i + 1), kTotalSteps / threadCount);
    }
    // Interleave the allocators in every repeat so that drifts of the
    // machine fall on all of them alike.
    std::vector<double> ours;
    std::vector<std::vector<double>> peers(std::size(kPeers));
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        ours.push_back(NanosecondsPerPair(kOurs, works));
        for (std::size_t p = 0; p < std::size(kPeers); ++p) {
            peers[p].push_back(NanosecondsPerPair(kPeers[p], works));
        }
    }
    const double oursMedian = Median(ours);
    std::printf("%d thread(s), %u live blocks each, sizes 1 to %u, median of %d:\n", threadCount,
                kLiveBlocks, kLargestSize, kRepeats);
    std::printf("  %-20s %8.1f ns/pair", kOurs.name, oursMedian);
    if (oursOnOneThread > 0) {
        std::printf("   ratio to ours on one thread %.2f", oursMedian / oursOnOneThread);
    }
    std::printf("\n");
    for (std::size_t p = 0; p < std::size(kPeers); ++p) {
        const double peerMedian = Median(peers[p]);
        std::printf("  %-20s %8.1f ns/pair   ratio ours/peer %.3f\n", kPeers[p].name, peerMedian,
                    oursMedian / peerMedian);
    }
    return oursMedian;
}

}  // namespace

int main() {
    const double oneThread = Compare(1, 0);
    Compare(kThreadCount, oneThread);
    return 0;
}
