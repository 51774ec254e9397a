/*
 * Declares a string object that plug-ins use through the KPString interface and host code can also
 * read directly as a std::string. The overrides share one text, so each edit shows in later reads,
 * comparisons and searches.
 */
#pragma once

#include <cstdint>
#include <string>

#include "host/Counted.h"
#include "host/KPString.h"

namespace refhost {

// The host's KPString, over a std::string. Case-insensitive work folds ASCII
// letters only, and comparisons compare bytes, embedded NULs included. A
// position beyond the length in the insert, replace and erase operations
// raises std::out_of_range, as std::string does.
class HostString final : public Counted<KPString> {
public:
    HostString() = default;
    // Explicit, so a std::string does not turn into a counted object unnoticed.
    explicit HostString(std::string text) : text_(std::move(text)) {}

    // Refers to the live text, so later edits show through it.
    const std::string& Text() const { return text_; }

    bool QueryInterface(InterfaceId id, void** out) override;

    // Null chars empty the string, whatever the length.
    void AssignChars(const char* chars, std::uint32_t length) override;
    void AssignText(const char* text) override;
    // The pointer leads into the string's own storage, so an edit can make it invalid; fetch it
    // again afterwards.
    const char* CStr() override;
    const char* Data() override;
    std::uint32_t Length() override;
    // A negative length means chars is NUL-terminated.
    bool EqualsChars(const char* chars, std::int32_t length, bool caseSensitive) override;
    bool IsEqual(KPString* other, bool caseSensitive) override;
    bool EqualsString(KPString* other, bool caseSensitive) override;
    std::int32_t CompareChars(const char* chars, std::int32_t length, bool caseSensitive) override;
    std::int32_t CompareString(KPString* other, bool caseSensitive) override;
    KPString* CopyFrom(KPString* other) override;
    void AssignString(KPString* other) override;
    void Resize(std::uint32_t length) override;
    // Like the other methods that return KPString*, this answers the object itself without adding
    // a reference, so the caller has none to release.
    KPString* AppendString(KPString* other) override;
    KPString* AppendChars(const char* chars, std::uint32_t length) override;
    KPString* InsertString(std::uint32_t position, KPString* other) override;
    KPString* InsertChars(std::uint32_t position, const char* chars, std::uint32_t length) override;
    KPString* ReplaceWithString(std::uint32_t position, KPString* other) override;
    KPString* ReplaceWithText(std::uint32_t position, const char* text, std::uint32_t count) override;
    // A count reaching past the end erases up to the end.
    KPString* Erase(std::uint32_t position, std::uint32_t count) override;
    std::uint32_t FindString(KPString* other, std::uint32_t start, bool caseSensitive) override;
    std::uint32_t FindText(const char* text, std::uint32_t start, bool caseSensitive) override;
    std::uint32_t FindLastString(KPString* other, std::uint32_t start, bool caseSensitive) override;
    std::uint32_t FindLastText(const char* text, std::uint32_t start, bool caseSensitive) override;
    // A formatting error leaves the string empty.
    KPString* Sprintf(const char* format, ...) override;

private:
    std::string text_;
};

}  // namespace refhost
