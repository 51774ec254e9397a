#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string_view>

#include "memory/PooledAllocator.h"
#include "string/KPString.h"

class ComString;

// The string's table as the host calls it. A host cannot unwind a C++
// exception through its own frames, so every entry that can throw runs the
// string's own operation through RunHostSlot, which raises the library's
// structured exception in its place. The entries are final, and private:
// the host reaches them through KPString, while kit code holding a ComString
// calls the string's own operations (Assign, Append, Find, ...), which raise
// the standard exceptions.
class ComStringTable : public KPString {
protected:
    ~ComStringTable() = default;

private:
    void AssignChars(const char* chars, std::uint32_t length) final;
    void AssignText(const char* text) final;
    bool EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) final;
    bool IsEqual(KPString* other, bool caseSensitive) final;
    bool EqualsString(KPString* other, bool caseSensitive) final;
    std::int32_t CompareChars(const char* chars, std::int32_t length, bool caseSensitive) final;
    std::int32_t CompareString(KPString* other, bool caseSensitive) final;
    KPString* CopyFrom(KPString* other) final;
    void AssignString(KPString* other) final;
    void Resize(std::uint32_t length) final;
    KPString* AppendString(KPString* other) final;
    KPString* AppendChars(const char* chars, std::uint32_t length) final;
    KPString* InsertString(std::uint32_t position, KPString* other) final;
    KPString* InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) final;
    KPString* ReplaceWithString(std::uint32_t position, KPString* other) final;
    KPString* ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) final;
    KPString* Erase(std::uint32_t position, std::uint32_t count) final;
    std::uint32_t FindString(KPString* other, std::uint32_t start, bool caseSensitive) final;
    std::uint32_t FindText(const char* text, std::uint32_t start, bool caseSensitive) final;
    std::uint32_t FindLastString(KPString* other, std::uint32_t start, bool caseSensitive) final;
    std::uint32_t FindLastText(const char* text, std::uint32_t start, bool caseSensitive) final;
    KPString* Sprintf(const char* format, ...) final;

    ComString& Self();
};

// The library's string: a reference-counted KPString that can cross to the
// host, and an ordinary value type everywhere inside the library. The text
// is UTF-8, may hold NULs of its own, and is always followed in storage by
// one NUL that does not count in the length.
//
// Position errors of the inserting, replacing and erasing operations are
// std::out_of_range, and results too long for a string std::length_error,
// as the standard string operations raise them. Called through the table,
// the same errors arrive as the structured exceptions of com/HostSlot.h.
//
// A string handed out through KPString is destroyed by the Release that
// finds its count at 0 or 1; one held by value must never be released to
// zero. Copies start with count 0, and assignment keeps the target's count.
class ComString : public ComStringTable {
public:
    ComString();
    // A null text gives an empty string.
    ComString(const char* text);
    // A null characters pointer gives an empty string.
    ComString(const char* chars, std::uint32_t length);
    explicit ComString(const PooledString& text);
    // The text from position, count cut to what remains.
    ComString(const ComString& other, std::uint32_t position, std::uint32_t count = kNotFound);
    // The other's Data for its Length.
    explicit ComString(KPString* other);
    ComString(const ComString& other);
    ComString(ComString&& other) noexcept;
    ComString& operator=(const ComString& other);
    ComString& operator=(ComString&& other) noexcept;

    // KPUnknown
    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // The text, its start and its length, as the table's entries of these
    // names give them; they cannot fail.
    const char* CStr() override;
    const char* Data() override;
    std::uint32_t Length() override;

    // The operations behind the table's entries, for kit code holding the
    // string; they raise the standard exceptions. Where a length may be -1 it
    // means "up to the first NUL"; a null text or characters pointer given
    // to Assign gives an empty string.
    ComString& Assign(const char* text);
    ComString& Assign(const char* chars, std::uint32_t length);
    // The other's Data for its Length.
    ComString& Assign(KPString* other);
    ComString& SetLength(std::uint32_t length);
    ComString& Append(const char* chars, std::uint32_t length);
    ComString& Append(KPString* other);
    ComString& Insert(std::uint32_t position, const char* chars, std::uint32_t length);
    ComString& Insert(std::uint32_t position, KPString* other);
    // Replaces count characters from position with the whole text.
    ComString& Replace(std::uint32_t position, const char* text, std::uint32_t count);
    // Replaces as many characters from position as the other has.
    ComString& Replace(std::uint32_t position, KPString* other);
    ComString& Remove(std::uint32_t position, std::uint32_t count);
    // Replaces the text with the formatted output.
    ComString& Format(const char* format, ...);
    ComString& FormatArguments(const char* format, va_list arguments);

    bool Equals(const char* chars, std::int32_t length, bool caseSensitive) const;
    bool Equals(KPString* other, bool caseSensitive) const;
    // Negative, zero or positive as this text orders before, with or after
    // the other.
    std::int32_t Compare(const char* chars, std::int32_t length, bool caseSensitive) const;
    std::int32_t Compare(KPString* other, bool caseSensitive) const;
    // The position of the first occurrence at or after start, or of the last
    // one at or before it; kNotFound without one.
    std::uint32_t Find(const char* text, std::uint32_t start, bool caseSensitive) const;
    std::uint32_t Find(KPString* other, std::uint32_t start, bool caseSensitive) const;
    std::uint32_t FindLast(const char* text, std::uint32_t start, bool caseSensitive) const;
    std::uint32_t FindLast(KPString* other, std::uint32_t start, bool caseSensitive) const;

    // Slot 28: the destructor; frees the object when bit 0 of flags is set.
    virtual void* DestructorSlot(unsigned flags);
    // After slot 28, so that its two entries stand behind the host's slots:
    // the destructor slot reaches a derived string's destructor through it.
    virtual ~ComString();

    // The text, for readers that hold the string as const.
    const PooledString& Text() const { return text_; }

    // Change the case of the whole text in place. Plain ASCII is changed
    // byte by byte; other characters through the run-time library's wide
    // case mapping.
    void ToLower();
    void ToUpper();

    // min(count, length - position) characters; empty when position is not
    // below the length.
    ComString Substring(std::uint32_t position, std::uint32_t count) const;
    // The first or last n characters; the whole text when n exceeds it.
    ComString Left(std::uint32_t n) const;
    ComString Right(std::uint32_t n) const;

    // Appends the first min(n, text length) characters of a NUL-terminated
    // text, reading no further than that.
    ComString& AppendAtMost(const char* text, std::uint32_t n);

    // The text before the first separator; that text and the separator are
    // removed from this string. Without an occurrence the result is empty
    // and nothing changes; a null or empty separator gives a copy of the
    // whole text and changes nothing.
    ComString SplitAt(const char* separator);

    // Takes the next token from the front, skipping separators: the text
    // before the next separator, or the rest when none follows. False, and
    // the token untouched, once nothing but separators remained.
    bool NextToken(char separator, ComString& token);

    // With the separator present: the token gets the text before its first
    // occurrence, that text and the separator leave this string, true.
    // Otherwise the token gets the whole text, this string becomes empty,
    // false.
    bool SplitAtChar(char separator, ComString& token);

    // Byte-for-unit conversions without a code page: widening sign-extends
    // each byte (0xE9 gives 0xFFE9); narrowing keeps units up to 0x7F and
    // turns every other unit into a question mark.
    static PooledWideString WidenText(std::string_view text);
    static PooledString NarrowText(std::wstring_view text);

private:
    enum class SearchDirection { kForward, kBackward };

    struct CaseMapping {
        int (*narrow)(int character);
        wint_t (*wide)(wint_t unit);
    };

    void ChangeCase(const CaseMapping& mapping);
    std::size_t AppendChangedRun(std::size_t position, const CaseMapping& mapping,
                                 PooledString& changed) const;
    static PooledString LowerCopy(const char* chars, std::size_t length);

    bool EqualsBytes(const char* chars, std::uint32_t length, bool caseSensitive) const;
    std::int32_t CompareBytes(const char* chars, std::uint32_t length, bool caseSensitive) const;
    std::uint32_t Search(const char* text, std::uint32_t start, bool caseSensitive,
                         SearchDirection direction) const;

    // The first length characters go to the token, the first removed leave
    // this string.
    void MoveFrontTo(ComString& token, std::size_t length, std::size_t removed);

    PooledString text_;
    std::uint32_t refCount_ = 0;
};
