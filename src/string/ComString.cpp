#include "string/ComString.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "com/DestructorSlot.h"
#include "com/HostSlot.h"
#include "string/StringFormatter.h"
#include "text/TextConversion.h"

namespace {

// From the first byte of this value or more on, the text takes the wide
// case mapping.
constexpr unsigned char kFirstWideMappedByte = 0x7F;
// Bytes from this value on either begin a sequence of four or more bytes,
// whose character one 16-bit unit cannot hold, or never occur in UTF-8.
constexpr unsigned char kFirstBeyondUnitByte = 0xF0;
// The UTF-16 units of one step of the case change, and the UTF-8 bytes
// they can take: at most three per unit.
constexpr std::uint32_t kCaseUnitsPerStep = 256;
// A 16-bit unit from 0x800 up takes three UTF-8 bytes, and smaller ones take one or two. A step of
// 256 units therefore needs at most 768 bytes, which sizes both the input window and the output
// buffer of AppendChangedRun.
constexpr std::uint32_t kUtf8BytesPerUnit = 3;
constexpr char kUnrepresentableUnit = '?';
constexpr wchar_t kLastAsciiUnit = 0x7F;

// The four wrappers give CaseMapping plain function addresses with fixed signatures. The narrow
// two accept only values an unsigned char can hold, or EOF, so callers must convert a char first.
int LowerAscii(int character) { return std::tolower(character); }
int UpperAscii(int character) { return std::toupper(character); }
wint_t LowerUnit(wint_t unit) { return std::towlower(unit); }
wint_t UpperUnit(wint_t unit) { return std::towupper(unit); }

// Reduces a comparison to -1, 0 or 1, since strncmp and memcmp promise only the sign of their
// result.
std::int32_t SignOf(int comparison) {
    return (comparison > 0) - (comparison < 0);
}

// The length of a NUL-terminated text, reading no further than limit bytes.
std::size_t BoundedLength(const char* text, std::size_t limit) {
    std::size_t length = 0;
    // The limit is tested before the byte is read, so text[limit] is never touched and the text
    // needs no NUL within the limit.
    while (length < limit && text[length] != '\0') {
        ++length;
    }
    return length;
}

// Only -1 asks for the length to be measured, and chars must then be a NUL-terminated text, not
// null. Any other value is taken as an unsigned count.
std::uint32_t ResolveLength(const char* chars, std::int32_t length) {
    return length == -1 ? static_cast<std::uint32_t>(std::strlen(chars))
                        : static_cast<std::uint32_t>(length);
}

}  // namespace

// The cast holds because the object behind a table is a ComString; deriving another class directly
// from ComStringTable would break it. The ComString type of the result also matters for lookup: it
// finds the string's own operations, which hide the table's entries of the same names. Were one of
// them missing, the entry would call itself without end.
ComString& ComStringTable::Self() {
    return static_cast<ComString&>(*this);
}

void ComStringTable::AssignChars(const char* chars, std::uint32_t length) {
    RunHostSlot([&] { Self().Assign(chars, length); });
}

void ComStringTable::AssignText(const char* text) {
    RunHostSlot([&] { Self().Assign(text); });
}

bool ComStringTable::EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Equals(chars, length, caseSensitive); });
}

bool ComStringTable::IsEqual(KPString* other, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Equals(other, caseSensitive); });
}

bool ComStringTable::EqualsString(KPString* other, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Equals(other, caseSensitive); });
}

std::int32_t ComStringTable::CompareChars(const char* chars, std::int32_t length, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Compare(chars, length, caseSensitive); });
}

std::int32_t ComStringTable::CompareString(KPString* other, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Compare(other, caseSensitive); });
}

KPString* ComStringTable::CopyFrom(KPString* other) {
    RunHostSlot([&] { Self().Assign(other); });
    return this;
}

void ComStringTable::AssignString(KPString* other) {
    RunHostSlot([&] { Self().Assign(other); });
}

void ComStringTable::Resize(std::uint32_t length) {
    RunHostSlot([&] { Self().SetLength(length); });
}

KPString* ComStringTable::AppendString(KPString* other) {
    RunHostSlot([&] { Self().Append(other); });
    return this;
}

KPString* ComStringTable::AppendChars(const char* chars, std::uint32_t length) {
    RunHostSlot([&] { Self().Append(chars, length); });
    return this;
}

KPString* ComStringTable::InsertString(std::uint32_t position, KPString* other) {
    RunHostSlot([&] { Self().Insert(position, other); });
    return this;
}

KPString* ComStringTable::InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) {
    RunHostSlot([&] { Self().Insert(position, chars, length); });
    return this;
}

KPString* ComStringTable::ReplaceWithString(std::uint32_t position, KPString* other) {
    RunHostSlot([&] { Self().Replace(position, other); });
    return this;
}

KPString* ComStringTable::ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) {
    RunHostSlot([&] { Self().Replace(position, text, count); });
    return this;
}

KPString* ComStringTable::Erase(std::uint32_t position, std::uint32_t count) {
    RunHostSlot([&] { Self().Remove(position, count); });
    return this;
}

std::uint32_t ComStringTable::FindString(KPString* other, std::uint32_t start, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Find(other, start, caseSensitive); });
}

std::uint32_t ComStringTable::FindText(const char* text, std::uint32_t start, bool caseSensitive) {
    return RunHostSlot([&] { return Self().Find(text, start, caseSensitive); });
}

std::uint32_t ComStringTable::FindLastString(KPString* other, std::uint32_t start, bool caseSensitive) {
    return RunHostSlot([&] { return Self().FindLast(other, start, caseSensitive); });
}

std::uint32_t ComStringTable::FindLastText(const char* text, std::uint32_t start, bool caseSensitive) {
    return RunHostSlot([&] { return Self().FindLast(text, start, caseSensitive); });
}

KPString* ComStringTable::Sprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    RunHostSlot([&] { Self().FormatArguments(format, arguments); });
    va_end(arguments);
    return this;
}

ComString::ComString() = default;

ComString::ComString(const char* text) {
    Assign(text);
}

ComString::ComString(const char* chars, std::uint32_t length) {
    Assign(chars, length);
}

ComString::ComString(const PooledString& text) : text_(text) {}

// A position equal to the other text's length gives an empty string; one beyond it raises
// std::out_of_range.
ComString::ComString(const ComString& other, std::uint32_t position, std::uint32_t count)
    : text_(other.text_, position, count) {}

// Takes Data together with Length, so NULs inside the other text are kept. The pointer must not be
// null.
ComString::ComString(KPString* other) : text_(other->Data(), other->Length()) {}

// Only the text is copied. The count starts at its default of 0, because references to the other
// object say nothing about this one.
ComString::ComString(const ComString& other) : text_(other.text_) {}

ComString::ComString(ComString&& other) noexcept : text_(std::move(other.text_)) {}

ComString& ComString::operator=(const ComString& other) {
    // The count is left out on purpose: holders of this object still hold it after its text
    // changes.
    text_ = other.text_;
    return *this;
}

ComString& ComString::operator=(ComString&& other) noexcept {
    text_ = std::move(other.text_);
    return *this;
}

ComString::~ComString() = default;

bool ComString::QueryInterface(InterfaceId id, void** out) {
    if (id != kIdKPUnknown && id != kIdKPString) {
        // On refusal out is left as it was and no reference is taken.
        return false;
    }
    *out = static_cast<KPString*>(this);
    // The pointer handed out carries its own reference, which the receiver gives back with
    // Release.
    AddRef();
    return true;
}

std::uint32_t ComString::AddRef() {
    // A plain increment without a lock or an atomic, so callers must not take or release
    // references to one string on several threads at once.
    return ++refCount_;
}

std::uint32_t ComString::Release() {
    // A fresh string has count 0: its first Release ends it as well.
    if (refCount_ <= 1) {
        // The object is gone after this call, so the count is answered as a literal and no member
        // may be touched. With two references held, the first Release answers 1 and the second
        // arrives here.
        DestructorSlot(kDestructorFreesMemory);
        return 0;
    }
    return --refCount_;
}

const char* ComString::CStr() {
    return text_.c_str();
}

const char* ComString::Data() {
    return text_.data();
}

std::uint32_t ComString::Length() {
    // The length is cut to the 32 bits of the interface.
    return static_cast<std::uint32_t>(text_.size());
}

ComString& ComString::Assign(const char* text) {
    return Assign(text, text == nullptr ? 0 : static_cast<std::uint32_t>(std::strlen(text)));
}

ComString& ComString::Assign(const char* chars, std::uint32_t length) {
    if (chars == nullptr) {
        text_.clear();
        return *this;
    }
    text_.assign(chars, length);
    return *this;
}

ComString& ComString::Assign(KPString* other) {
    return Assign(other->Data(), other->Length());
}

ComString& ComString::SetLength(std::uint32_t length) {
    text_.resize(length);
    return *this;
}

ComString& ComString::Append(const char* chars, std::uint32_t length) {
    text_.append(chars, length);
    return *this;
}

ComString& ComString::Append(KPString* other) {
    return Append(other->CStr(), other->Length());
}

ComString& ComString::Insert(std::uint32_t position, const char* chars, std::uint32_t length) {
    text_.insert(position, chars, length);
    return *this;
}

ComString& ComString::Insert(std::uint32_t position, KPString* other) {
    return Insert(position, other->CStr(), other->Length());
}

ComString& ComString::Replace(std::uint32_t position, const char* text, std::uint32_t count) {
    text_.replace(position, count, text);
    return *this;
}

ComString& ComString::Replace(std::uint32_t position, KPString* other) {
    return Replace(position, other->CStr(), other->Length());
}

ComString& ComString::Remove(std::uint32_t position, std::uint32_t count) {
    text_.erase(position, count);
    return *this;
}

ComString& ComString::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatArguments(format, arguments);
    va_end(arguments);
    return *this;
}

ComString& ComString::FormatArguments(const char* format, va_list arguments) {
    FormatText(text_, format, arguments);
    return *this;
}

bool ComString::Equals(const char* chars, std::int32_t length, bool caseSensitive) const {
    return EqualsBytes(chars, ResolveLength(chars, length), caseSensitive);
}

bool ComString::Equals(KPString* other, bool caseSensitive) const {
    return EqualsBytes(other->Data(), other->Length(), caseSensitive);
}

std::int32_t ComString::Compare(const char* chars, std::int32_t length, bool caseSensitive) const {
    return CompareBytes(chars, ResolveLength(chars, length), caseSensitive);
}

std::int32_t ComString::Compare(KPString* other, bool caseSensitive) const {
    return CompareBytes(other->Data(), other->Length(), caseSensitive);
}

std::uint32_t ComString::Find(const char* text, std::uint32_t start, bool caseSensitive) const {
    return Search(text, start, caseSensitive, SearchDirection::kForward);
}

std::uint32_t ComString::Find(KPString* other, std::uint32_t start, bool caseSensitive) const {
    return Search(other->CStr(), start, caseSensitive, SearchDirection::kForward);
}

std::uint32_t ComString::FindLast(const char* text, std::uint32_t start, bool caseSensitive) const {
    return Search(text, start, caseSensitive, SearchDirection::kBackward);
}

std::uint32_t ComString::FindLast(KPString* other, std::uint32_t start, bool caseSensitive) const {
    return Search(other->CStr(), start, caseSensitive, SearchDirection::kBackward);
}

void* ComString::DestructorSlot(unsigned flags) {
    return RunDestructorSlot(this, flags);
}

void ComString::ToLower() {
    ChangeCase(CaseMapping{LowerAscii, LowerUnit});
}

void ComString::ToUpper() {
    ChangeCase(CaseMapping{UpperAscii, UpperUnit});
}

// Plain ASCII is changed in place. From the first other byte on, the rest of
// the text goes through UTF-16 a run at a time and every unit takes the wide
// mapping. A run stops where the UTF-8 decoding would: at bytes that are not
// valid UTF-8, and before characters of four or more bytes, which one unit
// cannot hold. Those bytes are kept as they are, so no text is lost or
// altered by a round trip through a form that cannot hold it.
//
// A text with other bytes is changed in a copy that replaces it at the end:
// when memory for the copy runs out, the text is left wholly unchanged
// rather than half converted.
void ComString::ChangeCase(const CaseMapping& mapping) {
    const auto mapAscii = [&mapping](PooledString& text) {
        for (char& byte : text) {
            // The step through unsigned char is required: where char is signed, a byte from 0x80
            // up would reach the mapping as a negative number, for which tolower and toupper are
            // undefined.
            byte = static_cast<char>(mapping.narrow(static_cast<unsigned char>(byte)));
        }
    };
    const auto firstWideMapped = std::find_if(text_.begin(), text_.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= kFirstWideMappedByte;
    });
    if (firstWideMapped == text_.end()) {
        mapAscii(text_);
        return;
    }

    PooledString changed(text_.begin(), firstWideMapped);
    mapAscii(changed);
    // The prefix keeps its size under the byte mapping, so its length is also the place reached in
    // text_. From here on the two sizes may drift apart, and position counts bytes of text_ only.
    std::size_t position = changed.size();
    while (position < text_.size()) {
        const std::size_t taken = AppendChangedRun(position, mapping, changed);
        if (taken != 0) {
            position += taken;
            continue;
        }
        // Nothing was taken, so one byte is kept as it is and the loop still moves on. A four-byte
        // character passes this way byte by byte: its lead byte ends the run at once, and its
        // continuation bytes begin no valid character.
        changed.push_back(text_[position]);
        ++position;
    }
    text_.swap(changed);
}

// Case-changes the run of characters of the 16-bit range that starts at
// position, up to one step of units, and appends its UTF-8 form to changed.
// Answers the bytes taken: 0 when the byte at position begins no such
// character.
std::size_t ComString::AppendChangedRun(std::size_t position, const CaseMapping& mapping,
                                        PooledString& changed) const {
    // One step's units never come from more bytes than this.
    const std::size_t stepEnd =
        std::min<std::size_t>(text_.size(), position + kCaseUnitsPerStep * kUtf8BytesPerUnit);
    std::size_t runEnd = position;
    while (runEnd < stepEnd && static_cast<unsigned char>(text_[runEnd]) < kFirstBeyondUnitByte) {
        ++runEnd;
    }
    // Whichever limit is met first ends the step. 768 bytes of plain ASCII fill the 256 units
    // after 256 bytes, while 256 three-byte characters use up both limits together. The window
    // therefore cannot cut a character that would still have had room.
    wchar_t units[kCaseUnitsPerStep];
    // Holds the room in units before the call and the number written after it; the loops and the
    // second conversion rely on the latter.
    std::uint32_t unitCount = kCaseUnitsPerStep;
    const std::uint32_t taken =
        ConvertText(text_.data() + position, static_cast<std::uint32_t>(runEnd - position),
                    EncodingUtf8, units, &unitCount, EncodingUtf16);
    // The mapping turns one unit into one unit, so the count stays right and a character whose
    // other case needs two letters is not expanded.
    for (std::uint32_t index = 0; index < unitCount; ++index) {
        units[index] = static_cast<wchar_t>(mapping.wide(units[index]));
    }
    // Sized for three bytes per unit rather than for the bytes taken, because a changed character
    // may need more UTF-8 bytes than the one it replaces.
    char encoded[kCaseUnitsPerStep * kUtf8BytesPerUnit];
    std::uint32_t encodedCount = sizeof encoded;
    ConvertText(units, unitCount, EncodingUtf16, encoded, &encodedCount, EncodingUtf8);
    changed.append(encoded, encodedCount);
    // Counts bytes of the source, not those appended, since the caller uses it to advance in
    // text_.
    return taken;
}

PooledString ComString::LowerCopy(const char* chars, std::size_t length) {
    ComString copy(chars, static_cast<std::uint32_t>(length));
    copy.ToLower();
    // The move is needed because a member of a local object would otherwise be copied on return.
    return std::move(copy.text_);
}

bool ComString::EqualsBytes(const char* chars, std::uint32_t length, bool caseSensitive) const {
    // Lengths are compared before any folding, which spares the copies for most unequal texts. It
    // also means that texts of different byte lengths are unequal even if their lower-case forms
    // would match.
    if (length != text_.size()) {
        return false;
    }
    if (caseSensitive) {
        return std::strncmp(text_.c_str(), chars, length) == 0;
    }
    return LowerCopy(text_.data(), text_.size()) == LowerCopy(chars, length);
}

// Compares the part both texts have and lets the length decide a tie. A difference in that part
// answers -1 or 1, but a tie answers the length difference, so callers may rely on the sign only.
std::int32_t ComString::CompareBytes(const char* chars, std::uint32_t length,
                                     bool caseSensitive) const {
    std::int32_t order = 0;
    if (caseSensitive) {
        // The shorter length bounds the comparison, so neither text is read past its end.
        order = SignOf(std::strncmp(text_.c_str(), chars, std::min<std::size_t>(text_.size(), length)));
    } else {
        const PooledString lowerThis = LowerCopy(text_.data(), text_.size());
        const PooledString lowerOther = LowerCopy(chars, length);
        order = SignOf(std::memcmp(lowerThis.data(), lowerOther.data(),
                                   std::min(lowerThis.size(), lowerOther.size())));
    }
    if (order != 0) {
        return order;
    }
    // "ab" against "abcde" gives 2 - 5, which wraps to 0xFFFFFFFD and becomes -3 as a signed
    // value; "abc" against "ab" gives 1. The lengths are those before folding, also when case is
    // ignored.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(text_.size()) - length);
}

// Forward finds the first match that begins at or after start, backward the last one that begins
// at or before it. In "abcabc", "abc" is found at 3 going forward from 1 and at 0 going backward
// from 2. No match gives npos cut to 32 bits, 0xFFFFFFFF. The text looked for must not be null and
// ends at its first NUL.
std::uint32_t ComString::Search(const char* text, std::uint32_t start, bool caseSensitive,
                                SearchDirection direction) const {
    const auto locate = [&](const PooledString& haystack, const char* needle, std::size_t length) {
        return static_cast<std::uint32_t>(direction == SearchDirection::kForward
                                              ? haystack.find(needle, start, length)
                                              : haystack.rfind(needle, start, length));
    };
    const std::size_t length = std::strlen(text);
    if (caseSensitive) {
        return locate(text_, text, length);
    }
    const PooledString lowerNeedle = LowerCopy(text, length);
    // The needle's size is taken again from its lower-case copy, because folding can change the
    // number of bytes.
    return locate(LowerCopy(text_.data(), text_.size()), lowerNeedle.data(), lowerNeedle.size());
}

ComString ComString::Substring(std::uint32_t position, std::uint32_t count) const {
    // Without this test a position beyond the length would raise std::out_of_range in the
    // constructor below.
    if (position >= text_.size()) {
        return ComString();
    }
    return ComString(*this, position, count);
}

ComString ComString::Left(std::uint32_t n) const {
    return ComString(*this, 0, n);
}

ComString ComString::Right(std::uint32_t n) const {
    const std::size_t length = text_.size();
    // Taking the smaller value keeps the subtraction from going below zero. For "hello", n = 2
    // starts at 3 and gives "lo"; n = 9 starts at 0 and gives the whole text.
    return ComString(*this, static_cast<std::uint32_t>(length - std::min<std::size_t>(n, length)));
}

ComString& ComString::AppendAtMost(const char* text, std::uint32_t n) {
    text_.append(text, BoundedLength(text, n));
    return *this;
}

ComString ComString::SplitAt(const char* separator) {
    if (separator == nullptr || *separator == '\0') {
        return *this;
    }
    const std::size_t found = text_.find(separator);
    if (found == PooledString::npos) {
        return ComString();
    }
    ComString front;
    // Splitting "key=value" at "=" finds 3, so three characters go to the front part and four are
    // removed, leaving "value".
    MoveFrontTo(front, found, found + std::strlen(separator));
    return front;
}

// Each pass either delivers a token or drops leading separators. With ',' the text ",,a,b" first
// loses two characters, then gives "a" and leaves "b"; the next call gives "b" and empties the
// string, and the one after answers false. Empty tokens are never delivered. Leading separators
// are gone from the string even when the answer is false.
bool ComString::NextToken(char separator, ComString& token) {
    for (;;) {
        const std::size_t found = text_.find(separator);
        if (found == PooledString::npos) {
            break;
        }
        // The whole run of separators after the token is skipped at once. If the run reaches the
        // end this is npos, and the removal that follows empties the string.
        const std::size_t next = text_.find_first_not_of(separator, found);
        if (found != 0) {
            MoveFrontTo(token, found, next);
            return true;
        }
        text_.erase(0, next);
    }
    if (text_.empty()) {
        return false;
    }
    // No separator is left, so npos for both counts hands over the whole rest and empties this
    // string.
    MoveFrontTo(token, PooledString::npos, PooledString::npos);
    return true;
}

bool ComString::SplitAtChar(char separator, ComString& token) {
    const std::size_t found = text_.find(separator);
    if (found == PooledString::npos) {
        MoveFrontTo(token, PooledString::npos, PooledString::npos);
        return false;
    }
    // Exactly one separator is removed, so empty fields survive, unlike in NextToken: "a,,b" gives
    // "a", then an empty token with true, and then "b" with false.
    MoveFrontTo(token, found, found + 1);
    return true;
}

void ComString::MoveFrontTo(ComString& token, std::size_t length, std::size_t removed) {
    // The front is copied before anything changes, so running out of memory here leaves both
    // strings as they were. The swap comes last and needs no memory. The token's own count is not
    // touched.
    PooledString front(text_, 0, length);
    text_.erase(0, removed);
    token.text_.swap(front);
}

PooledWideString ComString::WidenText(std::string_view text) {
    PooledWideString wide;
    wide.reserve(text.size());
    for (const char byte : text) {
        // Sign extension is the contract: 0x80..0xFF give 0xFF80..0xFFFF.
        wide.push_back(static_cast<wchar_t>(static_cast<signed char>(byte)));
    }
    return wide;
}

PooledString ComString::NarrowText(std::wstring_view text) {
    PooledString narrow;
    narrow.reserve(text.size());
    for (const wchar_t unit : text) {
        // Each unit gives exactly one byte, so the length is kept. A character stored as a
        // surrogate pair therefore becomes two question marks.
        narrow.push_back(unit <= kLastAsciiUnit ? static_cast<char>(unit) : kUnrepresentableUnit);
    }
    return narrow;
}
