#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "filesystem/WideDirectoryEntryPoints.h"
#include "filesystem/WideFileEntryPoints.h"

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

// Removes the folder with everything in it, as a scratch folder's teardown
// does. A directory link inside is removed as a link, never gone through.
void RemoveFolderTree(const std::string& folder);

// The file's bytes, read through a handle of the test's own; empty when the
// file cannot be read.
std::string ReadFileBytes(const std::string& path);
// Creates or replaces the file with the bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

// A sparse file of the given length: it takes no disk space.
void MakeSparseFile(const std::string& path, std::uint64_t length);
void WriteBytesAt(const std::string& path, std::uint64_t offset, const std::string& bytes);

// The version a system of the 9x family answers: its entry tables have no
// wide entries.
constexpr DWORD kWindows98 = 0xC0000A04;

// For tests that run in both forms. As the 9x family (ansi true) the file
// and directory entry tables stand in empty while the object lives, so the
// A forms of the calls are taken; otherwise the system's own tables stay.
class EntryForms {
public:
    explicit EntryForms(bool ansi);

private:
    std::unique_ptr<WideFileEntryPoints> files98_;
    std::unique_ptr<WideDirectoryEntryPoints> directories98_;
};

// The names of the two runs of a test parameterised by EntryForms' flag.
std::string FormName(const ::testing::TestParamInfo<bool>& info);
