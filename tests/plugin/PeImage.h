#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Reads a loaded module's export and import directories and its sections
// straight from the image in memory.
class PeImage {
public:
    struct Import {
        std::string library;
        std::vector<std::string> names;  // functions imported by name
        unsigned ordinals = 0;           // functions imported by number
        bool namesKnown = true;          // false when the image kept no name table
    };

    explicit PeImage(HMODULE module);

    std::vector<std::string> ExportedNames() const;
    unsigned ExportedFunctionCount() const;
    std::vector<Import> Imports() const;
    // True when the address lies in one of the module's executable sections.
    bool IsCode(const void* address) const;

private:
    const IMAGE_NT_HEADERS32* Headers() const;
    const IMAGE_DATA_DIRECTORY& Directory(int index) const;
    template <class T>
    const T* At(DWORD rva) const {
        return reinterpret_cast<const T*>(base_ + rva);
    }

    const BYTE* base_;
};
