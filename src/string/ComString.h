#pragma once

#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <string_view>

#include "memory/PooledAllocator.h"
#include "string/KPString.h"

// The library's string: a reference-counted KPString that can cross to the
// host, and an ordinary value type everywhere inside the library. The text
// is UTF-8, may hold NULs of its own, and is always followed in storage by
// one NUL that does not count in the length.
//
// Position errors of the inserting, replacing and erasing operations are
// std::out_of_range, and results too long for a string std::length_error,
// as the standard string operations raise them.
//
// A string handed out through KPString is destroyed by the Release that
// finds its count at 0 or 1; one held by value must never be released to
// zero. Copies start with count 0, and assignment keeps the target's count.
class ComString : public KPString {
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
    ~ComString();

    // KPUnknown
    bool QueryInterface(InterfaceId id, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // KPString
    void AssignChars(const char* chars, std::uint32_t length) override;
    void AssignText(const char* text) override;
    const char* CStr() override;
    const char* Data() override;
    std::uint32_t Length() override;
    bool EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) override;
    bool IsEqual(KPString* other, bool caseSensitive) override;
    bool EqualsString(KPString* other, bool caseSensitive) override;
    std::int32_t CompareChars(const char* chars, std::int32_t length, bool caseSensitive) override;
    std::int32_t CompareString(KPString* other, bool caseSensitive) override;
    KPString* CopyFrom(KPString* other) override;
    void AssignString(KPString* other) override;
    void Resize(std::uint32_t length) override;
    KPString* AppendString(KPString* other) override;
    KPString* AppendChars(const char* chars, std::uint32_t length) override;
    KPString* InsertString(std::uint32_t position, KPString* other) override;
    KPString* InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) override;
    KPString* ReplaceWithString(std::uint32_t position, KPString* other) override;
    KPString* ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) override;
    KPString* Erase(std::uint32_t position, std::uint32_t count) override;
    std::uint32_t FindString(KPString* other, std::uint32_t start, bool caseSensitive) override;
    std::uint32_t FindText(const char* text, std::uint32_t start, bool caseSensitive) override;
    std::uint32_t FindLastString(KPString* other, std::uint32_t start, bool caseSensitive) override;
    std::uint32_t FindLastText(const char* text, std::uint32_t start, bool caseSensitive) override;
    KPString* Sprintf(const char* format, ...) override;

    // Slot 28: the destructor; frees the object when bit 0 of flags is set.
    virtual void* DestructorSlot(unsigned flags);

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
