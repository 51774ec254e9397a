#pragma once

#include <windows.h>

#include <string>

#include "string/ComString.h"

// The modules the tests read: the plug-in and the resource fixtures beside
// the test executable, and copies of them in folders of the test's own.

// The folder of the test executable, with a trailing separator.
std::wstring TestBinFolder();
std::wstring TestBinFile(const wchar_t* name);

// UTF-16 to UTF-8 and back.
ComString Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// A folder under the system's temporary folder, removed with what it holds.
class TempFolder {
public:
    explicit TempFolder(const wchar_t* name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    // Copies a module from the test executable's folder into this one.
    std::wstring Copy(const wchar_t* module, const wchar_t* as) const;

private:
    std::wstring path_;
};

std::string ReadFileBytes(const std::wstring& path);

// A module loaded as data, freed at the end of the scope.
class DataModule {
public:
    explicit DataModule(const std::wstring& path);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    HMODULE Handle() const { return module_; }

private:
    HMODULE module_;
};
