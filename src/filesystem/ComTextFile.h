#pragma once

#include <cstdint>

#include "filesystem/ComFile.h"
#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// How a text file's lines are stored.
enum TextEncoding : std::int32_t {
    TextEncodingBytes = 0,  // single bytes (so is any value but 2)
    TextEncodingUtf16 = 2,  // little-endian 16-bit units
};

// The line-oriented file: a ComFile that recognises a UTF-16 byte-order mark
// when it opens a file, reads lines ended by CR, LF, CR LF or LF CR, and
// writes lines ended by CR LF, as bytes or as UTF-16 units. Lines read are
// UTF-8; lines written are written as given.
class ComTextFile : public ComFile {
public:
    ComTextFile();
    explicit ComTextFile(KPString* path);
    explicit ComTextFile(const char* path);
    ~ComTextFile();

    // ComFile's OpenFile, behind slot 3; when this call opened the file, a
    // mark (FF FE or FE FF) at its start selects UTF-16 and is passed over. When the
    // mark cannot be read for want of memory, the file is closed again.
    bool OpenFile(std::uint32_t access, std::uint32_t creation, std::uint32_t share) override;

    // The next line, without its line end, into out. Opens the file for
    // reading first when it is closed. False, with out empty, at the end of
    // the text and when nothing can be read; a line end right at the
    // position gives true and an empty line.
    bool ReadLine(KPString* out);
    // The first min(line length, *size) bytes of the next line into buffer,
    // unterminated; *size becomes that count. A size of 0 skips a line.
    bool ReadLineInto(char* buffer, std::uint32_t* size);
    // The bytes, then CR LF in the file's encoding. Stops at the first
    // failed write, so a failed text leaves no line end behind.
    bool WriteLine(const void* bytes, std::uint32_t count);
    bool WriteStringLine(KPString* text);
    // printf-style text of any length as one line; answers what WriteLine
    // answered, false when the format cannot be applied.
    bool WriteFormattedLine(const char* format, ...);
    // A different encoding starts again at the start of the text.
    void SetEncoding(std::int32_t code);
    // The number of the line the position stands in (1 for the first);
    // 0xFFFFFFFF when closed.
    std::uint32_t CountLinesTo();
    // Moves behind line CountLinesTo() + count and answers that number; the
    // position stays when the file has fewer lines. 0xFFFFFFFF when closed.
    std::uint32_t SkipLines(std::uint32_t count);

    std::int32_t Encoding() const { return encoding_; }
    bool HasByteOrderMark() const { return hasBom_; }

private:
    static constexpr std::uint32_t kChunkBytes = 128;
    // Lines are read straight from the read buffer, which loads this much
    // at a time: a system read per few lines would cost more than the lines.
    static constexpr std::uint32_t kLineReadLoad = 32 * 1024;

    void DetectByteOrderMark();
    // Reads the next line (LineData, LineLength); answers whether there was
    // one.
    bool ReadNextLine();
    // The bytes from the position on: in the read buffer where it holds a
    // whole character there, else read into chunk_. The position is left for
    // the caller to set.
    bool NextBytes(const unsigned char** bytes, std::uint32_t* count);
    // The last piece of a line, which no later read overwrites before the
    // line is taken.
    void TakeLastPiece(const unsigned char* bytes, std::uint32_t count);
    // The last line read.
    const char* LineData();
    std::uint32_t LineLength();
    std::uint32_t UnitBytes() const { return encoding_ == TextEncodingUtf16 ? 2 : 1; }
    std::uint32_t UnitAt(const unsigned char* bytes) const;
    // The index of the first CR or LF among count bytes, or count.
    std::uint32_t FindLineEnd(const unsigned char* bytes, std::uint32_t count) const;
    void AppendToLine(const unsigned char* bytes, std::uint32_t count);
    void PassByteOrderMark();

    std::int32_t encoding_ = TextEncodingBytes;
    bool hasBom_ = false;
    PooledVector<wchar_t> wideLine_;
    ComString line_;
    // The last line read, when it is byte text that one piece held whole:
    // it is not copied out of the read buffer or chunk_ then, and stays
    // valid until the file is read again. Null when the line is line_.
    const unsigned char* bufferedLine_ = nullptr;
    std::uint32_t bufferedLineLength_ = 0;
    unsigned char chunk_[kChunkBytes];
};
