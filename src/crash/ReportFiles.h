#pragma once

#include <windows.h>

#include <cstdint>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// What the crash reporter needs of files, paths and folders, in one narrow
// place. Paths are UTF-8 as everywhere in the library; every call here goes
// to the system's W form, and text the system gives back is made UTF-8.
// The library's file object and path services stand behind these functions
// once they are part of the kit; until then this file holds the few system
// calls the reporter makes.

// The UTF-16 form of a UTF-8 path; false when it does not convert whole
// (a shortened path would name another file).
bool ReportPathToWide(const ComString& path, PooledWideString* out);
// The locale code page's form of UTF-8 text, for the symbol library's
// narrow calls; false when it does not convert whole.
bool ReportTextToAnsi(const ComString& text, PooledString* out);
ComString ReportTextFromWide(const wchar_t* text);
ComString ReportTextFromAnsi(const char* text);

bool ReportDirectoryExists(const ComString& path);
// Creates the folder and every missing folder above it; true when it exists
// afterwards.
bool CreateReportDirectoryPath(const ComString& path);
// The path of a loaded module (the running executable for null), UTF-8.
ComString ReportModulePath(HMODULE module);
// The folder part of a path with its trailing separator.
ComString ReportPathDirectory(const ComString& path);
// The last component of a path, with or without its extension.
ComString ReportPathFileName(const ComString& path, bool withExtension);
// The names of the plain files (no folders) in folder matching pattern, in
// the system's order.
void ListReportFolderNames(const ComString& folder, const char* pattern,
                           PooledVector<ComString>& names);
bool DeleteReportFile(const ComString& path);
// The file's last-write time as a 64-bit count; false when it has none.
bool ReportFileWriteTime(const ComString& path, std::uint64_t* time);

// The report's text file: lines of bytes ended by CR LF, written from the
// file's start through a buffer; Close cuts off whatever an older file of
// the same name held behind the new text. Also reads a text file line by
// line for the source lines of the call stack.
class ReportTextFile {
public:
    ReportTextFile() = default;
    ~ReportTextFile();
    ReportTextFile(const ReportTextFile&) = delete;
    ReportTextFile& operator=(const ReportTextFile&) = delete;

    // Read and write, opening an existing file or creating one; others may
    // read meanwhile.
    bool OpenForReport(const ComString& path);
    bool OpenForReading(const ComString& path);
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    // The length the file had when it was opened.
    std::uint32_t LengthAtOpen() const { return lengthAtOpen_; }
    // The bytes written so far.
    std::uint32_t Written() const { return written_; }

    // Text without a line end; the next WriteLine ends the line.
    void Write(const char* text, std::uint32_t length);
    void Write(const ComString& text) { Write(text.Text().data(), text.Text().size()); }
    void WriteLine(const char* text, std::uint32_t length);
    void WriteLine(const ComString& text) { WriteLine(text.Text().data(), text.Text().size()); }

    // The next line without its CR LF or LF, cut to maxLength bytes; false at
    // the end of the file.
    bool ReadLine(PooledString& line, std::uint32_t maxLength);

    void Close();

private:
    bool Open(const ComString& path, DWORD access, DWORD creation);
    void Flush();
    bool FillReadBuffer();

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool writing_ = false;
    std::uint32_t lengthAtOpen_ = 0;
    std::uint32_t written_ = 0;
    PooledString buffer_;
    std::size_t readPosition_ = 0;
    bool endOfFile_ = false;
};
