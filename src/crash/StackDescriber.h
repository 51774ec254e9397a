#pragma once

#include <windows.h>

#include <cstdint>
#include <tuple>

#include "memory/PooledAllocator.h"
#include "string/ComString.h"

// Descriptions of addresses already made, kept until unload: one entry for
// each address and way of asking (with or without the source text, and the
// describer's flags), so that one way's text never answers another.
class AddressDescriptionCache {
public:
    struct Key {
        DWORD address;
        bool withSource;
        std::uint8_t flags;
        bool operator<(const Key& other) const {
            return std::tie(address, withSource, flags) <
                   std::tie(other.address, other.withSource, other.flags);
        }
    };

    AddressDescriptionCache() = default;
    AddressDescriptionCache(const AddressDescriptionCache&) = delete;
    AddressDescriptionCache& operator=(const AddressDescriptionCache&) = delete;

    const ComString* Find(const Key& key) const;
    void Store(const Key& key, const ComString& text);

private:
    PooledMap<Key, ComString> entries_;
};

// Lives in the start-up list at place 5: it holds strings, so it goes before
// the allocator does.
extern AddressDescriptionCache g_addressDescriptionCache;

// Texts of call stacks for the host: one line per return address, with the
// function, source file and line and, on request, the line's source text.
class StackDescriber {
public:
    enum Flag : std::uint8_t {
        // Source files with their full path; without it, name and extension.
        kFullSourcePaths = 1u << 0,
    };

    explicit StackDescriber(std::uint8_t flags = 0) : flags_(flags) {}

    // The description of one address, replacing out's text.
    void DescribeAddress(KPString* out, DWORD address, bool withSource);
    // The calling thread's stack, at most 64 frames, one description and one
    // LF a frame.
    void CurrentStackText(KPString* out, std::uint32_t maxFrames);
    // The same, one text a frame; count holds the room on entry and the
    // frames described on return.
    void CurrentStackLines(ComString* texts, std::uint32_t* count, bool withSource);
    // The stack text of every thread of the process that can be opened and
    // suspended, in the system's order; threads = one text each. Answers the
    // number of texts.
    std::uint32_t AllThreadStacks(PooledVector<ComString>& threads);

    static constexpr std::uint32_t kMostFrames = 64;

private:
    void Describe(ComString& out, DWORD address, bool withSource);
    void AppendStackText(ComString& out, const DWORD* addresses, std::uint32_t count);
    bool CaptureThread(DWORD threadId, DWORD* addresses, std::uint32_t* count);

    std::uint8_t flags_;
};
