/*
 * Turns an address into module path, section number and offset by reading the image headers in
 * memory. VirtualQuery gives the allocation base, which is tried as a module handle; the section
 * table behind the headers is then searched for the address. Header reads go through the guarded
 * functions, so damaged or unmapped headers end in false and not in a fault.
 */
#include "crash/LogicalAddress.h"

#include <windows.h>

#include "crash/GuardedMemory.h"
#include "crash/LoadedModulePath.h"

namespace {

// True when the section's larger size reaches rva, both ends included.
bool SectionHolds(const IMAGE_SECTION_HEADER& section, std::uint32_t rva) {
    const std::uint32_t size = section.SizeOfRawData > section.Misc.VirtualSize
                                   ? section.SizeOfRawData
                                   : section.Misc.VirtualSize;
    return rva >= section.VirtualAddress && rva <= section.VirtualAddress + size;
}

}  // namespace

bool GetLogicalAddress(const void* address, KPString* path, std::uint32_t* section,
                       std::uint32_t* offset) {
    *section = 0;
    *offset = 0;
    MEMORY_BASIC_INFORMATION region = {};
    if (VirtualQuery(address, &region, sizeof(region)) == 0 || region.AllocationBase == nullptr) {
        return false;
    }
    const auto* base = static_cast<const unsigned char*>(region.AllocationBase);
    ComString modulePath = LoadedModulePath(static_cast<HMODULE>(region.AllocationBase));
    // Memory that belongs to no module, such as the heap, also has an allocation base; the empty
    // path is what tells it apart.
    if (modulePath.Length() == 0) {
        return false;
    }
    path->AssignString(&modulePath);

    unsigned long headersOffset = 0;
    IMAGE_FILE_HEADER fileHeader = {};
    // The word at 0x3C locates the PE signature, and sizeof(DWORD) steps over that signature to
    // the file header.
    if (!ReadGuardedWord(base + 0x3C, &headersOffset) ||
        !ReadGuarded(base + headersOffset + sizeof(DWORD), &fileHeader, sizeof(fileHeader))) {
        return false;
    }
    // The optional header's size varies, so the section table's start is computed from the size
    // the file header states.
    const unsigned char* table = base + headersOffset + sizeof(DWORD) + sizeof(fileHeader) +
                                 fileHeader.SizeOfOptionalHeader;
    const std::uint32_t rva =
        static_cast<std::uint32_t>(static_cast<const unsigned char*>(address) - base);
    for (unsigned i = 0; i < fileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER header = {};
        if (!ReadGuarded(table + i * sizeof(header), &header, sizeof(header))) {
            return false;
        }
        if (SectionHolds(header, rva)) {
            *section = i + 1;
            *offset = rva - header.VirtualAddress;
            return true;
        }
    }
    return false;
}
