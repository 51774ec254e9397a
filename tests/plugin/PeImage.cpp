/*
 * Reads the headers and tables of a 32-bit module as the loader mapped it. The addresses stored in
 * them are relative to the module base, so each lookup goes from the base through the NT headers
 * to a data directory or section and from there to its entries. Nothing is copied at construction,
 * so the module must stay loaded while the object is used.
 */
#include "PeImage.h"

PeImage::PeImage(HMODULE module) : base_(reinterpret_cast<const BYTE*>(module)) {}

const IMAGE_NT_HEADERS32* PeImage::Headers() const {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base_);
    // The DOS header at the base holds the offset of the NT headers.
    return At<IMAGE_NT_HEADERS32>(static_cast<DWORD>(dos->e_lfanew));
}

const IMAGE_DATA_DIRECTORY& PeImage::Directory(int index) const {
    return Headers()->OptionalHeader.DataDirectory[index];
}

std::vector<std::string> PeImage::ExportedNames() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    // An address of zero means the image has no such directory. Following it would read the DOS
    // header as an export table.
    if (directory.VirtualAddress == 0) {
        return names;
    }
    const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress);
    // The name table is an array of relative addresses, so each name takes a second lookup.
    const auto* nameRvas = At<DWORD>(exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        names.emplace_back(At<char>(nameRvas[i]));
    }
    return names;
}

unsigned PeImage::ExportedFunctionCount() const {
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (directory.VirtualAddress == 0) {
        return 0;
    }
    // Counts the slots of the function table, which can exceed the number of names when functions
    // are exported by ordinal.
    return At<IMAGE_EXPORT_DIRECTORY>(directory.VirtualAddress)->NumberOfFunctions;
}

std::vector<PeImage::Import> PeImage::Imports() const {
    std::vector<Import> imports;
    const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    if (directory.VirtualAddress == 0) {
        return imports;
    }
    // The import table carries no count; a descriptor with a zero Name ends it.
    for (const auto* descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(directory.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        Import import;
        import.library = At<char>(descriptor->Name);
        // The library is still listed, but flagged, so callers can tell unknown names from an
        // empty list.
        if (descriptor->OriginalFirstThunk == 0) {
            import.namesKnown = false;
            imports.push_back(import);
            continue;
        }
        // The loader overwrites the first thunks with addresses; the
        // original thunks keep the names.
        for (const auto* thunk = At<IMAGE_THUNK_DATA32>(descriptor->OriginalFirstThunk);
             thunk->u1.AddressOfData != 0; ++thunk) {
            // A thunk with its top bit set holds an ordinal, not an address; following it as a
            // name would read outside the table.
            if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) {
                ++import.ordinals;
            } else {
                import.names.emplace_back(
                    At<IMAGE_IMPORT_BY_NAME>(thunk->u1.AddressOfData)->Name);
            }
        }
        imports.push_back(import);
    }
    return imports;
}

bool PeImage::IsCode(const void* address) const {
    const auto* target = static_cast<const BYTE*>(address);
    const IMAGE_NT_HEADERS32* headers = Headers();
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
    for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
        const BYTE* start = base_ + section->VirtualAddress;
        const bool executable = (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
        // The end is exclusive: a section at 0x1000 with size 0x200 covers offsets 0x1000 to
        // 0x11FF. Addresses in data sections or other modules fall through to false.
        if (executable && target >= start && target < start + section->Misc.VirtualSize) {
            return true;
        }
    }
    return false;
}
