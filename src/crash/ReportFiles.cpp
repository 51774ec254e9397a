/*
 * Wraps the Win32 file calls the crash reporter needs and converts between UTF-8 and the system's
 * text forms. A path is first turned into UTF-16 by ReportPathToWide, and a path that fails there
 * never reaches the system. ReportTextFile serves either writing or reading, chosen by the open
 * function, and one buffer holds pending output or unread input accordingly. When writing, text
 * collects in the buffer until it is large enough to flush, and Close writes the rest and cuts the
 * file there.
 */
#include "crash/ReportFiles.h"

#include <cstring>

#include "text/TextConversion.h"

namespace {

constexpr std::size_t kWriteBufferBytes = 16384;
constexpr DWORD kReadChunkBytes = 8192;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

ComString ConvertToUtf8(const void* text, std::uint32_t units, CharacterEncoding from) {
    // One UTF-16 unit becomes at most 3 UTF-8 bytes, and a surrogate pair makes 4 from 2 units, so
    // three times the units is enough.
    PooledString converted(units * 3 + 1, '\0');
    std::uint32_t produced = static_cast<std::uint32_t>(converted.size());
    ConvertText(text, units, from, converted.data(), &produced, EncodingUtf8);
    return ComString(converted.data(), produced);
}

}  // namespace

bool ReportPathToWide(const ComString& path, PooledWideString* out) {
    const PooledString& text = path.Text();
    out->assign(text.size() + 1, L'\0');
    std::uint32_t produced = static_cast<std::uint32_t>(out->size());
    const std::uint32_t consumed = text.empty() ? 0
        : ConvertText(text.data(), text.size(), EncodingUtf8, out->data(), &produced,
                      EncodingUtf16);
    // A zero byte inside the path is refused too: the W calls stop at the first terminator and
    // would act on a shorter path.
    if (consumed != text.size() || std::memchr(text.data(), 0, text.size()) != nullptr) {
        out->clear();
        return false;
    }
    // The buffer was sized for the worst case, one unit per byte plus one, and is now trimmed to
    // what the conversion produced.
    out->resize(text.empty() ? 0 : produced);
    return true;
}

bool ReportTextToAnsi(const ComString& text, PooledString* out) {
    const PooledString& utf8 = text.Text();
    out->assign(utf8.size() * 2 + 1, '\0');
    std::uint32_t produced = static_cast<std::uint32_t>(out->size());
    const std::uint32_t consumed = utf8.empty() ? 0
        : ConvertText(utf8.data(), utf8.size(), EncodingUtf8, out->data(), &produced,
                      EncodingLocale);
    // Stopping before the last byte means the text did not convert whole; the output is emptied so
    // that no partial text gets used.
    if (consumed != utf8.size()) {
        out->clear();
        return false;
    }
    out->resize(utf8.empty() ? 0 : produced);
    return true;
}

ComString ReportTextFromWide(const wchar_t* text) {
    return ConvertToUtf8(text, static_cast<std::uint32_t>(std::wcslen(text)), EncodingUtf16);
}

ComString ReportTextFromAnsi(const char* text) {
    return ConvertToUtf8(text, static_cast<std::uint32_t>(std::strlen(text)), EncodingLocale);
}

bool ReportDirectoryExists(const ComString& path) {
    PooledWideString wide;
    if (!ReportPathToWide(path, &wide) || wide.empty()) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateReportDirectoryPath(const ComString& path) {
    const PooledString& text = path.Text();
    // Each prefix that ends before a separator, then the whole path.
    for (std::size_t end = 1; end <= text.size(); ++end) {
        // For "C:\a\b" the prefixes are "C:", "C:\a" and "C:\a\b". Parents come before children
        // because CreateDirectoryW makes just the last component.
        if (end < text.size() && !IsSeparator(text[end])) {
            continue;
        }
        const ComString prefix(text.data(), static_cast<std::uint32_t>(end));
        // A bare drive such as "C:" cannot be created, so it is passed over.
        if (prefix.Text().back() == ':' || ReportDirectoryExists(prefix)) {
            continue;
        }
        PooledWideString wide;
        if (ReportPathToWide(prefix, &wide)) {
            CreateDirectoryW(wide.c_str(), nullptr);
        }
    }
    // Failed creations above are ignored and this test decides, so a folder that another process
    // made in the meantime still counts as success.
    return ReportDirectoryExists(path);
}

ComString ReportModulePath(HMODULE module) {
    PooledWideString buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), buffer.size());
        if (length == 0) {
            return ComString();
        }
        // A path that was cut fills the buffer, so a length below its size proves the path is
        // whole. Otherwise the buffer doubles, from 260 to 520 units and so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            return ReportTextFromWide(buffer.c_str());
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

ComString ReportPathDirectory(const ComString& path) {
    const PooledString& text = path.Text();
    std::size_t end = text.size();
    // A colon ends the folder part as well: "C:x.txt" gives "C:". A path with neither separator
    // nor colon gives an empty folder.
    while (end > 0 && !IsSeparator(text[end - 1]) && text[end - 1] != ':') {
        --end;
    }
    return ComString(text.data(), static_cast<std::uint32_t>(end));
}

ComString ReportPathFileName(const ComString& path, bool withExtension) {
    const PooledString& text = path.Text();
    const std::size_t start = ReportPathDirectory(path).Text().size();
    std::size_t end = text.size();
    if (!withExtension) {
        const std::size_t dot = text.rfind('.');
        // A dot in a folder name is no extension: in "C:\v1.2\readme" the last dot is at 5 and the
        // name starts at 8, so the name stays whole.
        if (dot != PooledString::npos && dot >= start) {
            end = dot;
        }
    }
    return ComString(text.data() + start, static_cast<std::uint32_t>(end - start));
}

// The pattern is appended directly, so folder must end with its separator: "C:\logs\" and "*.txt"
// make "C:\logs\*.txt". Names are added to those already in the list, and a failed search adds
// none.
void ListReportFolderNames(const ComString& folder, const char* pattern,
                           PooledVector<ComString>& names) {
    ComString search(folder);
    search.AppendChars(pattern, static_cast<std::uint32_t>(std::strlen(pattern)));
    PooledWideString wide;
    if (!ReportPathToWide(search, &wide)) {
        return;
    }
    WIN32_FIND_DATAW found;
    HANDLE finder = FindFirstFileW(wide.c_str(), &found);
    if (finder == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(ReportTextFromWide(found.cFileName));
        }
    } while (FindNextFileW(finder, &found));
    FindClose(finder);
}

bool DeleteReportFile(const ComString& path) {
    PooledWideString wide;
    return ReportPathToWide(path, &wide) && DeleteFileW(wide.c_str()) != 0;
}

bool ReportFileWriteTime(const ComString& path, std::uint64_t* time) {
    PooledWideString wide;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!ReportPathToWide(path, &wide) ||
        !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    *time = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
            data.ftLastWriteTime.dwLowDateTime;
    return true;
}

ReportTextFile::~ReportTextFile() { Close(); }

bool ReportTextFile::Open(const ComString& path, DWORD access, DWORD creation) {
    Close();
    PooledWideString wide;
    if (!ReportPathToWide(path, &wide)) {
        return false;
    }
    // Sharing for reading lets others look at the file while it is open but refuses a second
    // opener that wants to write. A failed open leaves the invalid handle, so IsOpen answers
    // false.
    handle_ = CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, creation,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD length = GetFileSize(handle_, nullptr);
    lengthAtOpen_ = length == INVALID_FILE_SIZE ? 0 : length;
    written_ = 0;
    buffer_.clear();
    readPosition_ = 0;
    endOfFile_ = false;
    return true;
}

bool ReportTextFile::OpenForReport(const ComString& path) {
    // The mode is stored because Write, ReadLine and Close behave by it; OPEN_ALWAYS keeps an
    // older file's bytes until Close cuts them.
    writing_ = true;
    return Open(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
}

bool ReportTextFile::OpenForReading(const ComString& path) {
    writing_ = false;
    return Open(path, GENERIC_READ, OPEN_EXISTING);
}

void ReportTextFile::Write(const char* text, std::uint32_t length) {
    if (!IsOpen() || !writing_) {
        return;
    }
    buffer_.append(text, length);
    // Counts bytes as they enter the buffer, not as they reach the disk. A WriteLine of 10 bytes
    // adds 12 with its CR LF.
    written_ += length;
    if (buffer_.size() >= kWriteBufferBytes) {
        Flush();
    }
}

void ReportTextFile::WriteLine(const char* text, std::uint32_t length) {
    Write(text, length);
    Write("\r\n", 2);
}

void ReportTextFile::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        DWORD done = 0;
        // WriteFile may take part of the data, so the loop goes on with the rest. On an error the
        // remainder is dropped, which keeps the buffer from growing without end.
        if (!WriteFile(handle_, data, static_cast<DWORD>(left), &done, nullptr) || done == 0) {
            break;
        }
        data += done;
        left -= done;
    }
    buffer_.clear();
}

bool ReportTextFile::FillReadBuffer() {
    if (endOfFile_) {
        return false;
    }
    char chunk[kReadChunkBytes];
    DWORD done = 0;
    if (!ReadFile(handle_, chunk, sizeof(chunk), &done, nullptr) || done == 0) {
        endOfFile_ = true;
        return false;
    }
    // Bytes already handed out go, while the start of an unfinished line stays in front of the new
    // chunk, so a line may span several chunks.
    buffer_.erase(0, readPosition_);
    readPosition_ = 0;
    buffer_.append(chunk, done);
    return true;
}

bool ReportTextFile::ReadLine(PooledString& line, std::uint32_t maxLength) {
    if (!IsOpen() || writing_) {
        return false;
    }
    std::size_t newline;
    // The search starts anew after each fill because erasing the consumed bytes moves all
    // positions.
    while ((newline = buffer_.find('\n', readPosition_)) == PooledString::npos) {
        if (!FillReadBuffer()) {
            break;
        }
    }
    // A last line without a line end is still delivered: "ab\r\ncd" gives "ab", then "cd", then
    // false. An empty line gives true with empty text.
    if (newline == PooledString::npos && readPosition_ == buffer_.size()) {
        return false;
    }
    std::size_t end = newline == PooledString::npos ? buffer_.size() : newline;
    const std::size_t next = newline == PooledString::npos ? end : newline + 1;
    if (end > readPosition_ && buffer_[end - 1] == '\r') {
        --end;
    }
    line.assign(buffer_, readPosition_, std::min<std::size_t>(end - readPosition_, maxLength));
    // Moves past the whole line even when maxLength cut it, so the next call does not return the
    // leftover.
    readPosition_ = next;
    return true;
}

void ReportTextFile::Close() {
    if (!IsOpen()) {
        return;
    }
    if (writing_) {
        // The flush must come first: SetEndOfFile cuts at the current file position, which is then
        // just behind the last byte written.
        Flush();
        // Whatever an older file of this name held behind the new text goes.
        SetEndOfFile(handle_);
    }
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    buffer_.clear();
}
