// Times ComFile's buffered writes of 16-byte records into a 64 MB file
// against fwrite and against one WriteFile per record, and ComTextFile's
// ReadLine over a 10 MB text file against fgets. Prints the median time per
// record or line over several runs and the ratio ours/peer.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "filesystem/ComTextFile.h"

namespace {

constexpr std::uint32_t kRecordBytes = 16;
// This must be a multiple of kRecordBytes: the write loop steps by whole records and main divides
// by the same size, here 67108864 / 16 = 4194304 records.
constexpr std::uint64_t kWriteFileBytes = 64ull << 20;
// One system call per record is slow enough that a smaller file tells its
// cost per record.
constexpr std::uint64_t kPerCallFileBytes = 4ull << 20;
// A lower bound, since the generator stops after the line that reaches it: with at most 111 bytes
// a line, the file ends up to 110 bytes past 10485760.
constexpr std::uint64_t kTextFileBytes = 10ull << 20;
constexpr int kRuns = 5;

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "kpfilebench_" + name;
}

// Seconds per item of one run of body over items items, median of kRuns.
double PerItem(const std::function<void()>& body, std::uint64_t items) {
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        // The clock spans the whole body, so opening and closing the file count too, spread over
        // all items.
        const double start = NowSeconds();
        body();
        runs.push_back((NowSeconds() - start) / static_cast<double>(items));
    }
    return Median(runs);
}

// Both times come in as seconds per item and are scaled only for printing: 20e-9 against 40e-9
// shows 20.0, 40.0 and 0.500.
void Report(const char* what, double ours, const char* peerName, double peer) {
    std::printf("%-34s ours %7.1f ns  %-22s %8.1f ns  ours/peer %5.3f\n", what, ours * 1e9, peerName,
                peer * 1e9, ours / peer);
}

// Fifteen characters and a line feed make the 16 bytes; the extra element holds the terminator,
// which the writers leave out by passing kRecordBytes.
const char kRecord[kRecordBytes + 1] = "0123456789abcde\n";

void WriteWithComFile(const std::string& path, std::int32_t writeCapacity) {
    ComFile file(path.c_str());
    file.ChangeBufferSizes(-1, writeCapacity);
    file.OpenFile(FileAccessWrite, CreateAlways, 0);
    for (std::uint64_t written = 0; written < kWriteFileBytes; written += kRecordBytes) {
        file.WriteFully(kRecord, kRecordBytes);
    }
    file.Close();
}

void WriteWithFwrite(const std::string& path) {
    // Binary mode keeps the line feed from becoming CR LF, which would make each record 17 bytes.
    FILE* file = std::fopen(path.c_str(), "wb");
    for (std::uint64_t written = 0; written < kWriteFileBytes; written += kRecordBytes) {
        std::fwrite(kRecord, 1, kRecordBytes, file);
    }
    // fclose writes out what the stream still buffers, so it belongs inside the timed body.
    std::fclose(file);
}

void WriteWithWriteFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The smaller file takes 262144 calls, and main divides by that same count.
    for (std::uint64_t total = 0; total < kPerCallFileBytes; total += kRecordBytes) {
        WriteFile(file, kRecord, kRecordBytes, &written, nullptr);
    }
    CloseHandle(file);
}

// Lines of 10 to 109 characters ended by CR LF, about 10 MB in all.
std::uint64_t MakeTextFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint32_t seed = 12345;
    std::string line;
    while (bytes < kTextFileBytes) {
        seed = seed * 1103515245u + 12345u;
        // The length comes from the upper bits because the low bits of such a generator repeat
        // after short periods. A remainder of 0 gives 10 characters, 99 gives 109, and the letter
        // moves on with each line, back to a after z.
        line.assign(10 + (seed >> 16) % 100, 'a' + static_cast<char>(lines % 26));
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), file);
        bytes += line.size();
        ++lines;
    }
    std::fclose(file);
    return lines;
}

void ReadWithReadLine(const std::string& path, std::uint64_t lines, std::int32_t readCapacity) {
    ComTextFile file(path.c_str());
    file.ChangeBufferSizes(readCapacity, -1);
    ComString line;
    std::uint64_t read = 0;
    while (file.ReadLine(&line)) {
        ++read;
    }
    if (read != lines) {
        std::printf("ReadLine read %llu lines of %llu\n", static_cast<unsigned long long>(read),
                    static_cast<unsigned long long>(lines));
    }
}

void ReadWithFgets(const std::string& path, std::uint64_t lines) {
    FILE* file = std::fopen(path.c_str(), "rb");
    // Larger than the longest line, 109 characters with CR LF and terminator making 112, so one
    // fgets call is one line.
    char line[4096];
    std::uint64_t read = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        ++read;
    }
    std::fclose(file);
    if (read != lines) {
        std::printf("fgets read %llu lines of %llu\n", static_cast<unsigned long long>(read),
                    static_cast<unsigned long long>(lines));
    }
}

}  // namespace

int main() {
    const std::string writePath = TempPath("write.bin");
    const std::uint64_t records = kWriteFileBytes / kRecordBytes;
    // The peers are measured once, and each buffer capacity of ours is set against the same
    // figures.
    const double fwriteTime = PerItem([&] { WriteWithFwrite(writePath); }, records);
    const double writeFileTime =
        PerItem([&] { WriteWithWriteFile(writePath); }, kPerCallFileBytes / kRecordBytes);
    for (std::int32_t capacity : {512, 4096}) {
        const double ours = PerItem([&] { WriteWithComFile(writePath, capacity); }, records);
        const std::string what = "16-byte writes, buffer " + std::to_string(capacity);
        Report(what.c_str(), ours, "fwrite", fwriteTime);
        Report(what.c_str(), ours, "WriteFile per record", writeFileTime);
    }
    DeleteFileA(writePath.c_str());

    const std::string textPath = TempPath("text.txt");
    const std::uint64_t lines = MakeTextFile(textPath);
    const double fgetsTime = PerItem([&] { ReadWithFgets(textPath, lines); }, lines);
    for (std::int32_t capacity : {512, 4096}) {
        const double ours = PerItem([&] { ReadWithReadLine(textPath, lines, capacity); }, lines);
        const std::string what = "ReadLine over 10 MB, buffer " + std::to_string(capacity);
        Report(what.c_str(), ours, "fgets", fgetsTime);
    }
    DeleteFileA(textPath.c_str());
    return 0;
}
