#include "crash/SourceLine.h"

#include "crash/ReportFiles.h"

namespace {

// Reads up to index + 1 lines; line holds the last one read. Answers the
// number of lines read.
std::int32_t ReadUpTo(ReportTextFile& file, std::int32_t index, PooledString& line) {
    std::int32_t read = 0;
    PooledString next;
    while (read <= index && file.ReadLine(next, kSourceLineBytes)) {
        line.swap(next);
        ++read;
    }
    return read;
}

}  // namespace

bool ReadSourceLine(const char* path, std::int32_t index, KPString* text) {
    ReportTextFile file;
    if (index < 0 || !file.OpenForReading(ComString(path))) {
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
    ReportTextFile file;
    if (index < 0 || !file.OpenForReading(ComString(path))) {
        return false;
    }
    PooledString line;
    if (ReadUpTo(file, index, line) == 0) {
        return false;
    }
    text->AssignChars(line.data(), static_cast<std::uint32_t>(line.size()));
    return true;
}
