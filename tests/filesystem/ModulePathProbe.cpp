// Writes the executable's own path, as GetModuleFilePath gives it, to its
// standard output: the module path test runs a copy of it from a folder
// too deep for a 260-character buffer.

#include <windows.h>

#include "filesystem/ModulePath.h"

int main() {
    ComString path;
    if (GetModuleFilePath(&path) == 0) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), path.Data(), path.Length(), &written, nullptr);
    return 0;
}
