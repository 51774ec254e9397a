/*
 * Implements string editing, comparison, searching and formatting on a single std::string.
 * Comparisons and searches work on copies that are folded when case is to be ignored, so the
 * stored text keeps its case. The equality methods go through the compare methods, and the
 * searches for a KPString go through those for plain text.
 */
#include "host/HostString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace refhost {

namespace {

// Takes the text by value and changes only that copy. Folding keeps the length, so an index found
// in the copy also fits the original.
std::string Folded(std::string text, bool caseSensitive) {
    if (!caseSensitive) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
    }
    return text;
}

std::string FromChars(const char* chars, std::int32_t length) {
    // A negative length means chars ends at its NUL; otherwise exactly length bytes are taken,
    // NULs included.
    return length < 0 ? std::string(chars) : std::string(chars, static_cast<std::size_t>(length));
}

std::string Contents(KPString* text) {
    return std::string(text->Data(), text->Length());
}

// -1, 0 or 1 by bytes over the shorter text; when that part is equal, the
// length difference.
std::int32_t Compared(const std::string& left, const std::string& right) {
    const std::size_t common = left.size() < right.size() ? left.size() : right.size();
    // memcmp compares unsigned bytes, so bytes from 0x80 up sort after ASCII letters.
    const int bytes = std::memcmp(left.data(), right.data(), common);
    if (bytes != 0) {
        return bytes < 0 ? -1 : 1;
    }
    // "abc" against "abcde" gives 3 - 5 = -2, so callers should test the sign rather than look for
    // -1 or 1.
    return static_cast<std::int32_t>(left.size()) - static_cast<std::int32_t>(right.size());
}

std::uint32_t Position(std::size_t found) {
    // Translates npos explicitly, because size_t may be wider than the 32-bit result.
    return found == std::string::npos ? KPString::kNotFound : static_cast<std::uint32_t>(found);
}

}  // namespace

bool HostString::QueryInterface(InterfaceId id, void** out) {
    if (id == kIdKPUnknown || id == kIdKPString) {
        return HandOut(static_cast<KPString*>(this), out);
    }
    return false;
}

void HostString::AssignChars(const char* chars, std::uint32_t length) {
    if (chars == nullptr) {
        text_.clear();
    } else {
        text_.assign(chars, length);
    }
}

void HostString::AssignText(const char* text) {
    if (text == nullptr) {
        text_.clear();
    } else {
        text_.assign(text);
    }
}

const char* HostString::CStr() {
    return text_.c_str();
}

const char* HostString::Data() {
    return text_.c_str();
}

std::uint32_t HostString::Length() {
    return static_cast<std::uint32_t>(text_.size());
}

bool HostString::EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) {
    return CompareChars(chars, length, caseSensitive) == 0;
}

bool HostString::IsEqual(KPString* other, bool caseSensitive) {
    return EqualsString(other, caseSensitive);
}

bool HostString::EqualsString(KPString* other, bool caseSensitive) {
    return CompareString(other, caseSensitive) == 0;
}

std::int32_t HostString::CompareChars(const char* chars, std::int32_t length, bool caseSensitive) {
    return Compared(Folded(text_, caseSensitive), Folded(FromChars(chars, length), caseSensitive));
}

std::int32_t HostString::CompareString(KPString* other, bool caseSensitive) {
    return Compared(Folded(text_, caseSensitive), Folded(Contents(other), caseSensitive));
}

KPString* HostString::CopyFrom(KPString* other) {
    AssignString(other);
    return this;
}

void HostString::AssignString(KPString* other) {
    // Passing the length along with the data carries embedded NULs over.
    AssignChars(other->Data(), other->Length());
}

void HostString::Resize(std::uint32_t length) {
    // Growing pads with NULs, which then count towards Length; shrinking cuts the end off.
    text_.resize(length, '\0');
}

KPString* HostString::AppendString(KPString* other) {
    text_.append(other->CStr(), other->Length());
    return this;
}

KPString* HostString::AppendChars(const char* chars, std::uint32_t length) {
    text_.append(chars, length);
    return this;
}

KPString* HostString::InsertString(std::uint32_t position, KPString* other) {
    text_.insert(position, other->CStr(), other->Length());
    return this;
}

KPString* HostString::InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) {
    text_.insert(position, chars, length);
    return this;
}

KPString* HostString::ReplaceWithString(std::uint32_t position, KPString* other) {
    // The span replaced is as long as other, cut short at the end of the text: "xyz" at position 2
    // of "abcd" gives "abxyz".
    text_.replace(position, other->Length(), other->CStr());
    return this;
}

KPString* HostString::ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) {
    // count is the number of characters removed, not the length of text: replacing 2 at position 1
    // of "abcd" with "x" gives "axd".
    text_.replace(position, count, text);
    return this;
}

KPString* HostString::Erase(std::uint32_t position, std::uint32_t count) {
    text_.erase(position, count);
    return this;
}

std::uint32_t HostString::FindString(KPString* other, std::uint32_t start, bool caseSensitive) {
    return FindText(other->CStr(), start, caseSensitive);
}

std::uint32_t HostString::FindText(const char* text, std::uint32_t start, bool caseSensitive) {
    // A start beyond the end finds nothing and answers kNotFound.
    return Position(Folded(text_, caseSensitive).find(Folded(text, caseSensitive), start));
}

std::uint32_t HostString::FindLastString(KPString* other, std::uint32_t start, bool caseSensitive) {
    return FindLastText(other->CStr(), start, caseSensitive);
}

std::uint32_t HostString::FindLastText(const char* text, std::uint32_t start, bool caseSensitive) {
    // start is the highest index where a match may begin: looking for "ab" in "abab" gives 0 from
    // start 1 and 2 from start 2.
    return Position(Folded(text_, caseSensitive).rfind(Folded(text, caseSensitive), start));
}

KPString* HostString::Sprintf(const char* format, ...) {
    va_list measure;
    va_start(measure, format);
    // This first pass only measures. It uses up its va_list, so the writing pass has to start a
    // new one.
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0) {
        text_.clear();
        return this;
    }
    // The extra byte holds the NUL that vsnprintf writes, and the resize below drops it: "42"
    // needs a buffer of 3 and ends with length 2.
    std::string formatted(static_cast<std::size_t>(needed) + 1, '\0');
    va_list write;
    va_start(write, format);
    std::vsnprintf(&formatted[0], formatted.size(), format, write);
    va_end(write);
    formatted.resize(static_cast<std::size_t>(needed));
    // text_ is replaced only after formatting, so an argument may point into the old text.
    text_ = std::move(formatted);
    return this;
}

}  // namespace refhost
