#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A folder of its own under the system's temporary folder for one test,
// removed with everything in it when the test ends. Paths are UTF-8, as the
// library's paths are.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The folder's path joined with name.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

std::wstring Wide(const std::string& utf8);

// The file's bytes, read through a handle of the test's own; empty when the
// file cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates or replaces the file with the bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

// A sparse file of the given length: it takes no disk space.
void MakeSparseFile(const std::string& path, std::uint64_t length);
void WriteBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes);
