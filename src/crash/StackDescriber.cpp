/*
 * Turns addresses into readable text, for single addresses, the calling thread's stack or the
 * stacks of the whole process. Every text comes from Describe, which asks the shared
 * g_addressDescriptionCache first and only then the symbol lookup and the source file.
 * AllThreadStacks loads the debug libraries and checks the thread-listing functions before its
 * helpers use them, so that check has to stay ahead of them.
 */
#include "crash/StackDescriber.h"

#include "crash/DebugLibraries.h"
#include "crash/LogicalAddress.h"
#include "crash/ModuleList.h"
#include "filesystem/PathSplitting.h"
#include "crash/SourceLine.h"
#include "crash/StackCapture.h"
#include "crash/SymbolLookup.h"

namespace {

// Passed to ntOpenThread as it stands, so the order and size of the fields must stay; both hold
// numeric ids in handle-sized fields, not open handles.
struct ClientId {
    HANDLE process;
    HANDLE thread;
};

struct ObjectAttributes {
    ULONG length;
    HANDLE root;
    void* name;
    ULONG attributes;
    void* securityDescriptor;
    void* securityQuality;
};

// A thread snapshot covers the whole system, so entries are filtered by owner process. The result
// is empty when the snapshot fails.
PooledVector<DWORD> ThreadsOfThisProcess() {
    PooledVector<DWORD> threads;
    const DebugLibraries& libraries = g_debugLibraries;
    HANDLE snapshot = libraries.createToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return threads;
    }
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL found = libraries.thread32First(snapshot, &entry); found;
         found = libraries.thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == libraries.processId) {
            threads.push_back(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return threads;
}

}  // namespace

// The pointer leads into the map itself, not to a copy; null means the key has no entry.
const ComString* AddressDescriptionCache::Find(const Key& key) const {
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : &found->second;
}

void AddressDescriptionCache::Store(const Key& key, const ComString& text) {
    entries_[key] = text;
}

void StackDescriber::Describe(ComString& out, DWORD address, bool withSource) {
    // The flags are part of the key because they change the text: the same address reads
    // differently with full paths and with bare file names.
    const AddressDescriptionCache::Key key{address, withSource, flags_};
    if (const ComString* cached = g_addressDescriptionCache.Find(key)) {
        out = *cached;
        return;
    }
    LoadModuleSymbolsOnce();
    SymbolAtAddress symbol;
    if (!LookUpSymbol(address, symbol)) {
        ComString path;
        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        GetLogicalAddress(reinterpret_cast<const void*>(address), &path, &section, &offset);
        // Without a symbol the address is given as section and offset within its module, which can
        // still be matched to a function later.
        out.Format("0x%04x:0x%08x %s\r\n", section, offset, path.CStr());
    } else if (!symbol.hasLine) {
        out = symbol.name;
    } else {
        // Only the displayed name is shortened; the source text below is still read through the
        // full path in symbol.file.
        ComString file = symbol.file;
        if ((flags_ & kFullSourcePaths) == 0) {
            GetPathFileName(symbol.file, &file, true);
        }
        out.Format("%s(%d): ", file.CStr(), static_cast<int>(symbol.line));
        if (!withSource) {
            out.Append(&symbol.name);
        } else {
            ComString text;
            if (ReadSourceLineOrLast(symbol.file.CStr(), static_cast<std::int32_t>(symbol.line) - 1,
                                     &text) &&
                text.Length() != 0) {
                out.Append(&text);
            } else {
                out.Append("<unknown code>", 14);
            }
        }
    }
    // Fallback texts are kept too, so an address described without a symbol keeps that text even
    // if symbols for it are loaded later.
    g_addressDescriptionCache.Store(key, out);
}

void StackDescriber::DescribeAddress(KPString* out, DWORD address, bool withSource) {
    ComString text;
    Describe(text, address, withSource);
    out->AssignString(&text);
}

void StackDescriber::AppendStackText(ComString& out, const DWORD* addresses,
                                     std::uint32_t count) {
    ComString line;
    for (std::uint32_t i = 0; i < count; ++i) {
        Describe(line, addresses[i], true);
        out.Append(&line);
        out.Append("\n", 1);
    }
}

void StackDescriber::CurrentStackText(KPString* out, std::uint32_t maxFrames) {
    DWORD addresses[kMostFrames];
    // The request is cut to the array's size: 200 frames become 64, while 10 stay 10.
    const std::uint32_t count =
        CaptureCurrentStack(addresses, maxFrames < kMostFrames ? maxFrames : kMostFrames);
    ComString text(out);
    AppendStackText(text, addresses, count);
    out->AssignString(&text);
}

void StackDescriber::CurrentStackLines(ComString* texts, std::uint32_t* count, bool withSource) {
    DWORD addresses[kMostFrames];
    *count = CaptureCurrentStack(addresses, *count < kMostFrames ? *count : kMostFrames);
    for (std::uint32_t i = 0; i < *count; ++i) {
        Describe(texts[i], addresses[i], withSource);
    }
}

// On false, count and addresses are left as they were. True only means that a context was
// obtained; the count can still be 0.
bool StackDescriber::CaptureThread(DWORD threadId, DWORD* addresses, std::uint32_t* count) {
    const DebugLibraries& libraries = g_debugLibraries;
    // The calling thread must not take the path below: suspending itself, it would never reach its
    // own ResumeThread.
    if (threadId == GetCurrentThreadId()) {
        *count = CaptureCurrentStack(addresses, *count);
        return true;
    }
    if (libraries.ntOpenThread == nullptr) {
        return false;
    }
    HANDLE thread = nullptr;
    ObjectAttributes attributes = {};
    attributes.length = sizeof(attributes);
    ClientId client = {reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(libraries.processId)),
                       reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(threadId))};
    // The native call answers a status whose negative values are failures.
    if (libraries.ntOpenThread(&thread, THREAD_ALL_ACCESS, &attributes, &client) < 0) {
        return false;
    }
    CONTEXT context = {};
    // The flags select which registers GetThreadContext fills in; the walk needs the instruction,
    // stack and frame pointers.
    context.ContextFlags = CONTEXT_FULL;
    bool captured = false;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
        const bool hasContext = GetThreadContext(thread, &context) != 0;
        ResumeThread(thread);
        if (hasContext) {
            CaptureStackAddresses(&context, addresses, count, libraries.processHandle, thread);
            captured = true;
        }
    }
    CloseHandle(thread);
    return captured;
}

// Texts already in threads stay and are counted in the answer, except that a failed load answers
// 0.
std::uint32_t StackDescriber::AllThreadStacks(PooledVector<ComString>& threads) {
    const DebugLibraries& libraries = g_debugLibraries;
    if (!g_debugLibraries.Load()) {
        return 0;
    }
    if (libraries.createToolhelp32Snapshot == nullptr || libraries.thread32First == nullptr ||
        libraries.thread32Next == nullptr || !LoadModuleSymbolsOnce()) {
        return static_cast<std::uint32_t>(threads.size());
    }
    for (DWORD threadId : ThreadsOfThisProcess()) {
        DWORD addresses[kMostFrames];
        // Reset for each thread, since CaptureThread replaces the room with the number of frames
        // stored.
        std::uint32_t count = kMostFrames;
        if (!CaptureThread(threadId, addresses, &count)) {
            continue;
        }
        ComString text;
        AppendStackText(text, addresses, count);
        threads.push_back(text);
    }
    return static_cast<std::uint32_t>(threads.size());
}
