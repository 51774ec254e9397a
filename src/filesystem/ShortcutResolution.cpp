/*
 * Reads the target out of a .lnk file through the shell's COM link object. Both public resolvers
 * check the extension first, so COM is not touched for other paths, and then hand a UTF-16 path to
 * ReadTarget, whose Kind parameter picks the ANSI or the wide link interface. IPersistFile loads
 * by wide name only, which is why the ANSI resolver converts its path first. ReadTarget declares
 * the session before the interface holders, so the interfaces are released before COM is shut down
 * and Ole32 is freed.
 */
#include "filesystem/ShortcutResolution.h"

#include <windows.h>
#include <objidl.h>
#include <shobjidl.h>

#include <cwchar>

#include "loader/ModuleEntry.h"

namespace {

const GUID kClsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID kIidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Room for a target, terminator included.
constexpr int kTargetRoom = 261;
constexpr DWORD kResolveWithoutWindow = SLR_NO_UI;

template <class Char>
Char LowerAscii(Char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

// The scan keeps the last dot it meets, so "a.lnk.txt" is compared from ".txt" and fails, while
// "a.txt.lnk" passes.
template <class Char>
bool HasExtension(const Char* path) {
    const Char* dot = nullptr;
    for (const Char* c = path; *c != 0; ++c) {
        if (*c == '.') {
            dot = c;
        }
    }
    if (dot == nullptr) {
        return false;
    }
    static const char kExtension[] = ".lnk";
    for (int i = 0; i < 4; ++i) {
        // Text that ends early, such as "a.ln", mismatches at its terminator, so the loop does not
        // read past the end.
        if (LowerAscii(dot[i]) != static_cast<Char>(kExtension[i])) {
            return false;
        }
    }
    // Refuses a longer extension such as ".lnkx".
    return dot[4] == 0;
}

// Ole32 loaded and COM set up for this thread for one resolution. A thread
// already in another apartment (RPC_E_CHANGED_MODE) can use COM all the
// same, but its set-up is not this session's to undo.
class ComSession {
public:
    // Each early return leaves usable_ false, which makes CreateShellLink answer null; the
    // destructor still frees the module if it was loaded.
    ComSession() : ole32_(LoadLibraryA("Ole32.dll")) {
        if (ole32_ == nullptr) {
            return;
        }
        auto initialize = Entry<HRESULT(WINAPI*)(LPVOID)>("CoInitialize");
        uninitialize_ = Entry<void(WINAPI*)()>("CoUninitialize");
        create_ = Entry<HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*)>(
            "CoCreateInstance");
        if (initialize == nullptr || uninitialize_ == nullptr || create_ == nullptr) {
            return;
        }
        const HRESULT initialized = initialize(nullptr);
        // S_FALSE, the answer when this thread already has COM set up in the same mode, counts as
        // success here, and it too must be balanced by a CoUninitialize.
        ownsInitialization_ = SUCCEEDED(initialized);
        usable_ = ownsInitialization_ || initialized == RPC_E_CHANGED_MODE;
    }

    // CoUninitialize has to run before FreeLibrary, because its pointer leads into Ole32.
    ~ComSession() {
        if (ownsInitialization_) {
            uninitialize_();
        }
        if (ole32_ != nullptr) {
            FreeLibrary(ole32_);
        }
    }

    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

    template <class Interface>
    Interface* CreateShellLink(const GUID& iid) {
        void* link = nullptr;
        if (!usable_ || FAILED(create_(kClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, iid, &link))) {
            return nullptr;
        }
        return static_cast<Interface*>(link);
    }

private:
    template <class Function>
    Function Entry(const char* name) {
        return ModuleEntry<Function>(ole32_, name);
    }

    HMODULE ole32_;
    void(WINAPI* uninitialize_)() = nullptr;
    HRESULT(WINAPI* create_)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) = nullptr;
    bool ownsInitialization_ = false;
    bool usable_ = false;
};

// Owns one COM reference: it takes over the reference it is given without adding another, and
// releases it at the end of the scope. Null is allowed, and is tested through operator bool.
template <class Interface>
class Held {
public:
    explicit Held(Interface* object) : object_(object) {}
    ~Held() {
        if (object_ != nullptr) {
            object_->Release();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    Interface* Get() const { return object_; }

private:
    Interface* object_;
};

// What ReadTarget needs to know about one link interface: its type, its id, and the character and
// find-data types that its GetPath takes. WideLink must offer the same names.
struct AnsiLink {
    using Link = IShellLinkA;
    using Char = char;
    using FindData = WIN32_FIND_DATAA;
    static const GUID& Iid() { return kIidShellLinkA; }
};

struct WideLink {
    using Link = IShellLinkW;
    using Char = wchar_t;
    using FindData = WIN32_FIND_DATAW;
    static const GUID& Iid() { return kIidShellLinkW; }
};

// Loads the shortcut and reads its target into target (kTargetRoom units).
// True only for a non-empty target.
template <class Kind>
bool ReadTarget(const wchar_t* widePath, typename Kind::Char* target) {
    ComSession session;
    Held<typename Kind::Link> link(session.template CreateShellLink<typename Kind::Link>(Kind::Iid()));
    if (!link) {
        return false;
    }
    void* persistObject = nullptr;
    if (FAILED(link->QueryInterface(kIidPersistFile, &persistObject))) {
        return false;
    }
    // QueryInterface hands over a reference already counted, so Held must release it.
    Held<IPersistFile> persist(static_cast<IPersistFile*>(persistObject));
    if (FAILED(persist->Load(widePath, STGM_READ))) {
        return false;
    }
    // A target that cannot be found is still the link's target: the path
    // it names is what the caller opens or reports.
    link->Resolve(nullptr, kResolveWithoutWindow);
    typename Kind::FindData found{};
    // Terminated beforehand, so that the test for an empty target reads defined text even if
    // GetPath writes nothing.
    target[0] = 0;
    // GetPath answers S_FALSE when the link has no path. SUCCEEDED would accept that, so the
    // comparison is with S_OK itself.
    return link->GetPath(target, kTargetRoom, &found, 0) == S_OK && target[0] != 0;
}

}  // namespace

bool HasShortcutExtension(const char* path) {
    return HasExtension(path);
}

bool HasShortcutExtensionW(const wchar_t* path) {
    return HasExtension(path);
}

std::int32_t ResolveShortcutA(const char* path, char* out, std::int32_t size) {
    if (!HasShortcutExtension(path)) {
        return kNoShortcut;
    }
    // With a length of -1 the count includes the terminator: a path of 10 single-byte characters
    // gives 11 units. The second call must produce the same count.
    const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, nullptr, 0);
    if (units <= 0) {
        return kUnresolvableShortcut;
    }
    PooledWideString widePath(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, path, -1, &widePath[0], units) != units) {
        return kUnresolvableShortcut;
    }
    char target[kTargetRoom];
    if (!ReadTarget<AnsiLink>(widePath.c_str(), target)) {
        return kUnresolvableShortcut;
    }
    // The answer is the whole target's length + 1 whatever size was, which is how a caller notices
    // a cut. For the target "C:\a.txt" and a size of 5, out receives "C:\a" and the answer is 9.
    if (out != nullptr) {
        lstrcpynA(out, target, size);
    }
    return lstrlenA(target) + 1;
}

bool ResolveShortcutW(const wchar_t* path, PooledWideString* out) {
    if (!HasShortcutExtensionW(path)) {
        return false;
    }
    wchar_t target[kTargetRoom];
    if (!ReadTarget<WideLink>(path, target)) {
        return false;
    }
    out->assign(target);
    return true;
}
