/*
 * Keeps a byte copy of the symbol and string tables, with their file offset and the start of the
 * nearest section data before them. After the rewrite the distance that section moved predicts the
 * new table offset, and the copy confirms it before the header is touched. The constructor
 * therefore has to run before the rewrite and RestorePointer after it. File reads are
 * bounds-checked, and an unreadable file becomes an empty buffer that fails the PE check.
 */
#include "CoffSymbols.h"

#include <windows.h>

#include <cstring>

namespace {

// Symbol records are packed on disk at 18 bytes each, with no padding.
constexpr std::uint32_t kSymbolSize = 18;
constexpr std::uint32_t kFileHeaderOffset = 4;
// The pointer field follows 2 bytes of machine type, 2 of section count and 4 of time stamp. With
// the PE signature at 0x80 it lies at 0x80 + 4 + 8 = 0x8C.
constexpr std::uint32_t kSymbolPointerOffset = kFileHeaderOffset + 8;

PooledString ReadWholeFile(const wchar_t* path) {
    PooledString bytes;
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    const DWORD size = GetFileSize(file, nullptr);
    DWORD read = 0;
    if (size != INVALID_FILE_SIZE) {
        bytes.resize(size);
        // A short read counts as a failure, so callers never see part of a file.
        if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return bytes;
}

template <class T>
bool ReadAt(const PooledString& bytes, std::uint64_t offset, T* value) {
    // The offset is 64 bits wide, so a large 32-bit offset from the file cannot wrap round and
    // pass the check.
    if (offset + sizeof(T) > bytes.size()) {
        return false;
    }
    std::memcpy(value, bytes.data() + offset, sizeof(T));
    return true;
}

// Where the PE file header starts, or 0 when the bytes are not a PE image.
std::uint32_t FileHeaderAt(const PooledString& bytes) {
    // The DOS header stores the offset of the PE signature at 0x3C.
    std::uint32_t pe = 0;
    char signature[4] = {};
    if (!ReadAt(bytes, 0x3C, &pe) || !ReadAt(bytes, pe, &signature) ||
        std::memcmp(signature, "PE\0\0", 4) != 0) {
        return 0;
    }
    return pe;
}

bool ReadSectionHeaders(const PooledString& bytes, std::uint32_t pe,
                        PooledVector<IMAGE_SECTION_HEADER>* sections) {
    IMAGE_FILE_HEADER header{};
    if (!ReadAt(bytes, pe + kFileHeaderOffset, &header)) {
        return false;
    }
    // Section headers follow the optional header, whose size varies: with pe at 0x80 and an
    // optional header of 0xF0 bytes, the first is at 0x80 + 4 + 20 + 0xF0 = 0x188.
    const std::uint64_t first = pe + kFileHeaderOffset + sizeof(header) + header.SizeOfOptionalHeader;
    sections->resize(header.NumberOfSections);
    for (std::size_t index = 0; index < sections->size(); ++index) {
        if (!ReadAt(bytes, first + index * sizeof(IMAGE_SECTION_HEADER), &(*sections)[index])) {
            return false;
        }
    }
    return true;
}

// Compares the complete table, so an offset that merely lies inside the file is not enough.
bool TableAt(const PooledString& bytes, std::uint64_t offset, const PooledString& table) {
    return offset + table.size() <= bytes.size() &&
           std::memcmp(bytes.data() + offset, table.data(), table.size()) == 0;
}

bool WritePointer(const wchar_t* path, std::uint32_t pe, std::uint32_t offset) {
    // Opened without sharing, so this fails while another handle to the file is open.
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool done =
        SetFilePointer(file, static_cast<LONG>(pe + kSymbolPointerOffset), nullptr, FILE_BEGIN) !=
            INVALID_SET_FILE_POINTER &&
        WriteFile(file, &offset, sizeof(offset), &written, nullptr) && written == sizeof(offset);
    CloseHandle(file);
    return done;
}

}  // namespace

CoffSymbols::CoffSymbols(const wchar_t* modulePath) {
    const PooledString bytes = ReadWholeFile(modulePath);
    const std::uint32_t pe = FileHeaderAt(bytes);
    IMAGE_FILE_HEADER header{};
    PooledVector<IMAGE_SECTION_HEADER> sections;
    std::uint32_t stringTableSize = 0;
    // The string table follows the last symbol and begins with its own size, which includes those
    // four bytes.
    if (pe == 0 || !ReadAt(bytes, pe + kFileHeaderOffset, &header) ||
        header.PointerToSymbolTable == 0 || !ReadSectionHeaders(bytes, pe, &sections) ||
        !ReadAt(bytes, header.PointerToSymbolTable + std::uint64_t{header.NumberOfSymbols} * kSymbolSize,
                &stringTableSize)) {
        return;
    }
    // For example, 10 symbols and a string table of 50 bytes give 10 * 18 + 50 = 230 bytes to
    // keep.
    const std::uint64_t size = std::uint64_t{header.NumberOfSymbols} * kSymbolSize + stringTableSize;
    if (header.PointerToSymbolTable + size > bytes.size()) {
        return;
    }
    // Filled only after the checks above have passed, so a non-empty table means that the offset
    // is set too.
    table_.assign(bytes.data() + header.PointerToSymbolTable, static_cast<std::size_t>(size));
    offset_ = header.PointerToSymbolTable;
    for (std::size_t index = 0; index < sections.size(); ++index) {
        const IMAGE_SECTION_HEADER& section = sections[index];
        // Looks for the highest data start below the table. Sections without raw data are passed
        // over, because they have no place in the file to measure from.
        if (section.SizeOfRawData != 0 && section.PointerToRawData < offset_ &&
            section.PointerToRawData >= precedingSectionOffset_) {
            precedingSectionOffset_ = section.PointerToRawData;
            precedingSectionIndex_ = static_cast<std::uint32_t>(index);
        }
    }
}

bool CoffSymbols::RestorePointer(const wchar_t* modulePath) const {
    if (table_.empty()) {
        return true;
    }
    const PooledString bytes = ReadWholeFile(modulePath);
    const std::uint32_t pe = FileHeaderAt(bytes);
    PooledVector<IMAGE_SECTION_HEADER> sections;
    // The section is found again by its index, so the rewrite must leave the order of sections up
    // to it unchanged.
    if (pe == 0 || !ReadSectionHeaders(bytes, pe, &sections) ||
        precedingSectionIndex_ >= sections.size()) {
        return false;
    }
    std::uint32_t current = 0;
    ReadAt(bytes, pe + kSymbolPointerOffset, &current);
    // The header may already be right, and then the file is not written.
    if (TableAt(bytes, current, table_)) {
        return true;
    }
    // The table moved as far as the section data before it did.
    const std::uint32_t moved =
        offset_ + (sections[precedingSectionIndex_].PointerToRawData - precedingSectionOffset_);
    // The pointer is written only when the saved bytes are found at the new offset; otherwise the
    // header stays as it is and the result is false.
    return TableAt(bytes, moved, table_) && WritePointer(modulePath, pe, moved);
}
