#pragma once

#include <cstdint>

// <windows.h> defines CompareString and FindText as macros for its own A and
// W functions, which would rename those two slots in every file that sees
// it first. Including it here and dropping the two macros keeps the names
// the same whatever the include order.
#include <windows.h>
#undef CompareString
#undef FindText

#include "com/KPUnknown.h"

enum : InterfaceId {
    kIdKPString = 0x089B7DC8,
};

// The string interface that crosses between host and library. Positions and
// counts are unsigned 32-bit; a search that finds nothing answers
// kNotFound; where a length may be -1 it means "up to the first NUL". The
// case flag is true for case-sensitive work. Slot order is a contract.
class KPString : public KPUnknown {
public:
    static constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;

    virtual void AssignChars(const char* chars, std::uint32_t length) = 0;               // 3
    virtual void AssignText(const char* text) = 0;                                       // 4
    virtual const char* CStr() = 0;                                                      // 5
    virtual const char* Data() = 0;                                                      // 6
    virtual std::uint32_t Length() = 0;                                                  // 7
    virtual bool EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) = 0;   // 8
    virtual bool IsEqual(KPString* other, bool caseSensitive) = 0;                       // 9
    virtual bool EqualsString(KPString* other, bool caseSensitive) = 0;                  // 10
    virtual std::int32_t CompareChars(const char* chars, std::int32_t length, bool caseSensitive) = 0;  // 11
    virtual std::int32_t CompareString(KPString* other, bool caseSensitive) = 0;         // 12
    virtual KPString* CopyFrom(KPString* other) = 0;                                     // 13
    virtual void AssignString(KPString* other) = 0;                                      // 14
    virtual void Resize(std::uint32_t length) = 0;                                       // 15
    virtual KPString* AppendString(KPString* other) = 0;                                 // 16
    virtual KPString* AppendChars(const char* chars, std::uint32_t length) = 0;          // 17
    virtual KPString* InsertString(std::uint32_t position, KPString* other) = 0;         // 18
    virtual KPString* InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) = 0;  // 19
    virtual KPString* ReplaceWithString(std::uint32_t position, KPString* other) = 0;    // 20
    virtual KPString* ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) = 0;  // 21
    virtual KPString* Erase(std::uint32_t position, std::uint32_t count) = 0;            // 22
    virtual std::uint32_t FindString(KPString* other, std::uint32_t start, bool caseSensitive) = 0;      // 23
    virtual std::uint32_t FindText(const char* text, std::uint32_t start, bool caseSensitive) = 0;       // 24
    virtual std::uint32_t FindLastString(KPString* other, std::uint32_t start, bool caseSensitive) = 0;  // 25
    virtual std::uint32_t FindLastText(const char* text, std::uint32_t start, bool caseSensitive) = 0;   // 26
    // Slot 27: replaces the text with the formatted output. Variadic, so it is
    // called with the object as the first stack argument.
    virtual KPString* Sprintf(const char* format, ...) = 0;

protected:
    ~KPString() = default;
};
