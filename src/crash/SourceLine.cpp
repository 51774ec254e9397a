#include "crash/SourceLine.h"

#include "filesystem/ComTextFile.h"

namespace {

// Reads up to index + 1 lines; line holds the last one read. Answers the
// number of lines read.
std::int32_t ReadUpTo(ComTextFile& file, std::int32_t index, PooledString& line) {
    std::int32_t read = 0;
    char buffer[kSourceLineBytes];
    std::uint32_t size = kSourceLineBytes;
    while (read <= index && file.ReadLineInto(buffer, &size)) {
        line.assign(buffer, size);
        size = kSourceLineBytes;
        ++read;
    }
    return read;
}

// Opens the source file for reading; false when it cannot be opened.
bool OpenSource(ComTextFile& file, const char* path) {
    ComString text(path);
    file.AssignPath(&text);
    return file.OpenFile(FileAccessRead, OpenExisting, FileShareRead);
}

}  // namespace

bool ReadSourceLine(const char* path, std::int32_t index, KPString* text) {
    ComTextFile file;
    if (index < 0 || !OpenSource(file, path)) {
        return false;
    }
    PooledString line;
    if (ReadUpTo(file, index, line) != index + 1) {
        return false;
    }
    text->AssignChars(line.data(), static_cast<std::uint32_t>(line.size()));
    return true;
}

bool ReadSourceLineOrLast(const char* path, std::int32_t index, KPString* text) {
    ComTextFile file;
    if (index < 0 || !OpenSource(file, path)) {
        return false;
    }
    PooledString line;
    if (ReadUpTo(file, index, line) == 0) {
        return false;
    }
    text->AssignChars(line.data(), static_cast<std::uint32_t>(line.size()));
    return true;
}
