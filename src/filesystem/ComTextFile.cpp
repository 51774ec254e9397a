#include "filesystem/ComTextFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "string/StringConversion.h"

namespace {

constexpr std::uint32_t kCarriageReturn = 0x0D;
constexpr std::uint32_t kLineFeed = 0x0A;
constexpr std::uint32_t kMarkBytes = 2;
constexpr std::uint32_t kMark = 0xFEFF;
constexpr std::uint32_t kSwappedMark = 0xFFFE;
// Formatted lines up to this size are formatted on the stack.
constexpr std::size_t kFormatBufferOnStack = 1024;

const unsigned char kByteLineEnd[] = {0x0D, 0x0A};
const unsigned char kUnitLineEnd[] = {0x0D, 0x00, 0x0A, 0x00};

bool IsLineEnd(std::uint32_t character) {
    return character == kCarriageReturn || character == kLineFeed;
}

// Whether one of the four bytes at bytes can be CR or LF, that is, lies
// below 0x0E. Subtracting 0x0E from every byte of the word sets the top bit
// of the lowest such byte; a byte whose own top bit is set can set it too,
// which ~word rules out. Bytes above the lowest smaller one may be flagged
// by its borrow: a hit is only a hint, the bytes are then looked at singly.
bool MayHoldLineEnd(const unsigned char* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return ((word - 0x0E0E0E0Eu) & ~word & 0x80808080u) != 0;
}

// The index of the first CR or LF among bytes[from] to bytes[to - 1], or to.
std::uint32_t ByteLineEnd(const unsigned char* bytes, std::uint32_t from, std::uint32_t to) {
    while (from < to && !IsLineEnd(bytes[from])) {
        ++from;
    }
    return from;
}

}  // namespace

ComTextFile::ComTextFile() {
    SetMinimumReadLoad(kLineReadLoad);
}

ComTextFile::ComTextFile(KPString* path) : ComFile(path) {
    SetMinimumReadLoad(kLineReadLoad);
}

ComTextFile::ComTextFile(const char* path) : ComFile(path) {
    SetMinimumReadLoad(kLineReadLoad);
}

ComTextFile::~ComTextFile() = default;

bool ComTextFile::OpenFile(std::uint32_t access, std::uint32_t creation, std::uint32_t share) {
    const bool wasOpen = IsOpen();
    if (!ComFile::OpenFile(access, creation, share)) {
        return false;
    }
    // A file already open is mid-text: its start is no longer in question.
    if (!wasOpen) {
        // Left open with its mark unread, the file would read as byte text
        // after the caller was told the open failed.
        try {
            DetectByteOrderMark();
        } catch (...) {
            Close();
            throw;
        }
    }
    return true;
}

void ComTextFile::DetectByteOrderMark() {
    const std::uint32_t length = GetLength();
    unsigned char mark[kMarkBytes];
    if (length == kFailed || length < kMarkBytes || !ReadFully(mark, kMarkBytes)) {
        return;
    }
    const std::uint32_t value = mark[0] | (mark[1] << 8);
    if (value == kMark || value == kSwappedMark) {
        encoding_ = TextEncodingUtf16;
        hasBom_ = true;
    } else {
        MovePositionTo(0);
    }
}

bool ComTextFile::ReadLine(KPString* out) {
    out->Resize(0);
    const bool got = ReadNextLine();
    out->AssignChars(LineData(), LineLength());
    return got;
}

bool ComTextFile::ReadLineInto(char* buffer, std::uint32_t* size) {
    if (!ReadNextLine()) {
        return false;
    }
    *size = std::min(LineLength(), *size);
    if (*size > 0) {
        std::memcpy(buffer, LineData(), *size);
    }
    return true;
}

const char* ComTextFile::LineData() {
    return bufferedLine_ != nullptr ? reinterpret_cast<const char*>(bufferedLine_) : line_.Data();
}

std::uint32_t ComTextFile::LineLength() {
    return bufferedLine_ != nullptr ? bufferedLineLength_ : line_.Length();
}

std::uint32_t ComTextFile::UnitAt(const unsigned char* bytes) const {
    return encoding_ == TextEncodingUtf16 ? (bytes[0] | (bytes[1] << 8)) : bytes[0];
}

std::uint32_t ComTextFile::FindLineEnd(const unsigned char* bytes, std::uint32_t count) const {
    if (encoding_ == TextEncodingUtf16) {
        std::uint32_t i = 0;
        while (i < count && !IsLineEnd(UnitAt(bytes + i))) {
            i += 2;
        }
        return i;
    }
    // Byte text needs no unit assembled: the bytes are the characters. Four
    // at a time are passed over while none of them can be a line end.
    std::uint32_t i = 0;
    for (; count - i >= sizeof(std::uint32_t); i += sizeof(std::uint32_t)) {
        if (MayHoldLineEnd(bytes + i)) {
            const std::uint32_t end = ByteLineEnd(bytes, i, i + sizeof(std::uint32_t));
            if (end < i + sizeof(std::uint32_t)) {
                return end;
            }
        }
    }
    return ByteLineEnd(bytes, i, count);
}

void ComTextFile::AppendToLine(const unsigned char* bytes, std::uint32_t count) {
    if (encoding_ != TextEncodingUtf16) {
        line_.Append(reinterpret_cast<const char*>(bytes), count);
        return;
    }
    for (std::uint32_t i = 0; i < count; i += 2) {
        wideLine_.push_back(static_cast<wchar_t>(UnitAt(bytes + i)));
    }
}

void ComTextFile::TakeLastPiece(const unsigned char* bytes, std::uint32_t count) {
    // Byte text read in one piece is the line as it stands: no copy.
    if (encoding_ != TextEncodingUtf16 && line_.Length() == 0) {
        bufferedLine_ = bytes;
        bufferedLineLength_ = count;
        return;
    }
    AppendToLine(bytes, count);
}

bool ComTextFile::ReadNextLine() {
    line_.SetLength(0);
    wideLine_.clear();
    bufferedLine_ = nullptr;
    if (!IsOpen() && !OpenFile(FileAccessRead, OpenExisting, FileShareRead)) {
        return false;
    }
    const std::uint32_t unit = UnitBytes();
    bool gotData = false;
    for (;;) {
        const std::uint32_t start = GetPosition();
        const unsigned char* bytes = nullptr;
        std::uint32_t got = 0;
        if (!NextBytes(&bytes, &got)) {
            break;
        }
        // Whole units only: an odd last byte of UTF-16 text is no character.
        const std::uint32_t whole = got - got % unit;
        if (whole == 0) {
            MovePositionTo(start);
            break;
        }
        gotData = true;
        const std::uint32_t i = FindLineEnd(bytes, whole);
        if (i == whole) {
            AppendToLine(bytes, whole);
            MovePositionTo(start + whole);
            continue;
        }
        // CR LF and LF CR end one line; CR CR and LF LF end two.
        const std::uint32_t found = UnitAt(bytes + i);
        std::uint32_t after = start + i + unit;
        std::uint32_t next = found;
        unsigned char following[2];
        if (i + unit < whole) {
            // Nothing more is read for this line, so its bytes stay valid
            // where they are.
            TakeLastPiece(bytes, i);
            next = UnitAt(bytes + i + unit);
        } else {
            AppendToLine(bytes, i);
            MovePositionTo(after);
            if (ReadFully(following, unit)) {
                next = UnitAt(following);
            }
        }
        if (IsLineEnd(next) && next != found) {
            after += unit;
        }
        MovePositionTo(after);
        break;
    }
    if (encoding_ == TextEncodingUtf16) {
        StringFromText(wideLine_.data(), static_cast<std::uint32_t>(wideLine_.size()), EncodingUtf16,
                       line_);
    }
    return gotData;
}

bool ComTextFile::NextBytes(const unsigned char** bytes, std::uint32_t* count) {
    if (PeekReadBuffer(bytes, count) && *count >= UnitBytes()) {
        return true;
    }
    // Unbuffered, at the end, or a UTF-16 unit split between two loads of
    // the buffer: a read of its own goes across.
    *bytes = chunk_;
    *count = kChunkBytes;
    return ReadSome(chunk_, count);
}

bool ComTextFile::WriteLine(const void* bytes, std::uint32_t count) {
    if (!WriteFully(bytes, count)) {
        return false;
    }
    return encoding_ == TextEncodingUtf16 ? WriteFully(kUnitLineEnd, sizeof kUnitLineEnd)
                                          : WriteFully(kByteLineEnd, sizeof kByteLineEnd);
}

bool ComTextFile::WriteStringLine(KPString* text) {
    return WriteLine(text->Data(), text->Length());
}

bool ComTextFile::WriteFormattedLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf uses up arguments, so a second pass needs its own copy.
    va_list again;
    va_copy(again, arguments);
    char onStack[kFormatBufferOnStack];
    const int length = std::vsnprintf(onStack, sizeof onStack, format, arguments);
    bool written = false;
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof onStack) {
        written = WriteLine(onStack, static_cast<std::uint32_t>(length));
    } else if (length >= 0) {
        // The length leaves out the terminator: 1023 characters still fit on the stack, while 1024
        // need 1025 bytes here.
        PooledVector<char> large(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        written = WriteLine(large.data(), static_cast<std::uint32_t>(length));
    }
    va_end(again);
    va_end(arguments);
    return written;
}

void ComTextFile::SetEncoding(std::int32_t code) {
    if (code == encoding_) {
        return;
    }
    // hasBom_ outlives the change, so a mark found at opening is passed over in byte text too.
    if (IsOpen()) {
        PassByteOrderMark();
    }
    encoding_ = code;
}

void ComTextFile::PassByteOrderMark() {
    MovePositionTo(hasBom_ ? kMarkBytes : 0);
}

std::uint32_t ComTextFile::CountLinesTo() {
    if (!IsOpen()) {
        return kFailed;
    }
    const std::uint32_t saved = GetPosition();
    PassByteOrderMark();
    std::uint32_t count = 0;
    while (ReadNextLine()) {
        ++count;
        if (GetPosition() >= saved) {
            break;
        }
    }
    MovePositionTo(saved);
    return count;
}

std::uint32_t ComTextFile::SkipLines(std::uint32_t count) {
    if (!IsOpen()) {
        return kFailed;
    }
    const std::uint32_t target = CountLinesTo() + count;
    const std::uint32_t saved = GetPosition();
    PassByteOrderMark();
    for (std::uint32_t line = 0; line < target; ++line) {
        if (!ReadNextLine()) {
            MovePositionTo(saved);
            break;
        }
    }
    return target;
}
