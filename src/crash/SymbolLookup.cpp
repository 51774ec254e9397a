/*
 * Resolves an address to its symbol and, where possible, its source line through the loaded symbol
 * library. A missing line is no failure: the lookup still succeeds with hasLine false, and file
 * and line keep their previous values.
 */
#include "crash/SymbolLookup.h"

#include "crash/DebugLibraries.h"
#include "crash/ModuleSymbols.h"
#include "filesystem/PathText.h"

namespace {

constexpr DWORD kSymbolNameRoom = 512;

// The symbol record followed by room for its name.
union SymbolRecord {
    // The library writes the name from the record's last field onwards, past the end of the
    // structure, so the union reserves the extra bytes behind it.
    IMAGEHLP_SYMBOL symbol;
    char room[sizeof(IMAGEHLP_SYMBOL) + kSymbolNameRoom];
};

}  // namespace

bool LookUpSymbol(DWORD address, SymbolAtAddress& found) {
    const DebugLibraries& libraries = g_debugLibraries;
    if (libraries.symGetSymFromAddr == nullptr) {
        return false;
    }
    // Must come before the query, which can only find symbols of modules already loaded into the
    // handler.
    g_moduleSymbols.LoadFor(address);
    SymbolRecord record = {};
    record.symbol.SizeOfStruct = sizeof(IMAGEHLP_SYMBOL) + kSymbolNameRoom;
    record.symbol.MaxNameLength = kSymbolNameRoom;
    DWORD displacement = 0;
    if (!libraries.symGetSymFromAddr(libraries.processHandle, address, &displacement,
                                     &record.symbol)) {
        return false;
    }
    // Ends the name even if the library filled the whole room without a terminator.
    record.room[sizeof(record.room) - 1] = '\0';
    found.name = Utf8FromAnsi(record.symbol.Name);
    found.displacement = displacement;
    IMAGEHLP_LINE line = {};
    line.SizeOfStruct = sizeof(line);
    DWORD lineDisplacement = 0;
    found.hasLine = libraries.symGetLineFromAddr != nullptr &&
                    libraries.symGetLineFromAddr(libraries.processHandle, address,
                                                 &lineDisplacement, &line) &&
                    line.FileName != nullptr;
    if (found.hasLine) {
        found.file = Utf8FromAnsi(line.FileName);
        found.line = line.LineNumber;
    }
    return true;
}
